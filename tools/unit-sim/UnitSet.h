#pragma once
// The simulated units together: which unit a datagram is for, and what comes
// of it. No sockets and no printing here.

#include "AddressRanges.h"
#include "Datagram.h"
#include "SimOptions.h"
#include "SimUnit.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace unitsim {

struct Answer {
    std::size_t unit = 0; // index into UnitSet::units()
    Bytes data;
};

struct Outcome {
    std::vector<std::size_t> recipients; // units that the datagram was for
    std::vector<Answer> answers;         // to send to the sender's address, port 33333
    std::vector<std::string> notes;      // what came of it, for the output
    bool stateChanged = false;
};

struct BroadcastSettings {
    BroadcastSettingRule rule = BroadcastSettingRule::LastAddressed;
    std::chrono::milliseconds recent{0}; // for RecentlyAddressed
};

class UnitSet final
{
public:
    // Datagrams from senders outside the ranges are ignored.
    UnitSet(std::vector<SimUnit> units, AddressRanges senderRanges, BroadcastSettings broadcastSettings = {});

    Outcome handle(const Datagram &datagram);
    const std::vector<SimUnit> &units() const { return m_units; }

    // The lowest-numbered unit at the address: where several share one, a
    // unicast reaches one of them only.
    std::optional<std::size_t> unitAt(const Octets &address) const;

private:
    // Every datagram asks which unit is at its destination: ten thousand
    // units read at once send eighty thousand of them within half a second.
    void indexAddresses();
    // The units a broadcast setting from this datagram's sender goes to, and
    // how they were chosen; none before the sender addressed any.
    std::vector<std::size_t> broadcastSettingTargets(const Datagram &datagram, std::string &how) const;
    void answerDiscovery(Outcome &outcome) const;
    void answerQuery(std::uint8_t code, Outcome &outcome) const;
    void takeSetting(std::uint8_t code, const Datagram &datagram, std::optional<std::size_t> addressed,
                     Outcome &outcome);
    // After a new IP was taken: a unit that moves goes there if it may.
    void moveOrStay(SimUnit &unit, Outcome &outcome);

    std::vector<SimUnit> m_units;
    std::unordered_map<std::uint32_t, std::size_t> m_unitByAddress; // the lowest-numbered unit at each
    AddressRanges m_senderRanges;
    BroadcastSettings m_broadcastSettings;
    // Broadcast settings carry no target. The program sends its queries and
    // DHCP-on message to the unit it is setting up and the rest to everyone,
    // so a broadcast setting goes to the unit (or units) that its sender spoke
    // to directly, per sender IP so that two senders keep apart.
    struct Addressed {
        std::size_t last = 0;
        std::map<std::size_t, std::chrono::system_clock::time_point> when; // unit -> its latest unicast
    };
    std::map<Octets, Addressed> m_addressed;
};

} // namespace unitsim
