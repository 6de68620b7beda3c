#pragma once
// One unit as a reading of many units at once sees it: where it answered the
// discovery, how often, and what it answered to each of the eight queries.

#include "core/message/Ipv4.h"
#include "core/message/UnitMessage.h"
#include "core/settings/SettingTable.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace core {

struct FleetUnit {
    Ipv4Address address;
    unsigned interfaceIndex = 0; // where it answered; 0 when not known
    Text8 name;                  // the unit name of its first discovery answer
    // Discovery answers from this address on this interface. More than one
    // means several units share the address: the settings read there came
    // from one of them, and which one is not known.
    std::size_t discoveryAnswers = 1;
    std::array<std::optional<ItemAnswer>, QUERIED_ITEMS.size()> answers; // by SettingItem
    // Outside every IPv4 subnet of the interface it answered on.
    bool foreignSubnet = false;
    // The first send to it that failed, if one did: its items read as unanswered.
    std::string sendFailure;

    const std::optional<ItemAnswer> &answer(SettingItem item) const;
    // Its key, when it answered the MAC query.
    std::optional<MacAddress> mac() const;
    bool conflict() const { return discoveryAnswers > 1; }
    // The items that did not answer, in the order QUERIED_ITEMS asks them.
    std::vector<SettingItem> unanswered() const;
    bool incomplete() const { return !unanswered().empty(); }
    // What answered, over default values.
    UnitSettings settings() const;
};

std::size_t slotOf(SettingItem item);

} // namespace core
