#pragma once
// Reading one unit's settings from the command line, as the dialog reads
// them: the eight queries, QUERY_PAUSE apart, from one socket, through the
// interface the unit was heard on. A run of pellar-ctl remembers no earlier
// discovery, so it sends one first and waits a moment for the unit's answer
// to learn that interface.

#include "core/session/UnitSession.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace ctl {

// How long a reading waits for the unit to answer its discovery. A unit
// answers at once; the rest of the network does not hold the reading up.
inline constexpr std::chrono::milliseconds HEARING_WAIT{500};

struct Reading {
    core::Ipv4Address address;
    std::array<std::optional<core::ItemAnswer>, core::QUERIED_ITEMS.size()> answers; // by SettingItem

    const std::optional<core::ItemAnswer> &answer(core::SettingItem item) const;
    std::size_t answeredCount() const;
    // Of these items, the ones that did not answer, in their order.
    std::vector<core::SettingItem> unanswered(std::span<const core::SettingItem> items) const;
    // What answered, over default values.
    core::UnitSettings settings() const;
};

class UnitReader final
{
public:
    // Delivers the session's datagrams from now on.
    explicit UnitReader(core::UnitSession &session);

    // Sends one discovery and waits up to HEARING_WAIT for address to answer
    // it: the interface it answered on, or 0 (the routing table decides).
    // Raises the socket texts when the discovery could not be sent at all.
    unsigned hearingInterface(core::Ipv4Address address);

    // The eight queries to address through the interface, then the answers
    // that come from address, until all eight have or the timeout after the
    // last query has passed. Raises the socket texts when a query fails.
    Reading read(core::Ipv4Address address, unsigned viaInterface, std::chrono::milliseconds timeout);

private:
    core::UnitSession &m_session;
};

} // namespace ctl
