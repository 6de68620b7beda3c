#pragma once
// The simulated units together: which unit a datagram is for, and what comes
// of it. No sockets and no printing here.

#include "AddressRanges.h"
#include "Datagram.h"
#include "SimUnit.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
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

class UnitSet final
{
public:
    // Datagrams from senders outside the ranges are ignored.
    UnitSet(std::vector<SimUnit> units, AddressRanges senderRanges);

    Outcome handle(const Datagram &datagram);
    const std::vector<SimUnit> &units() const { return m_units; }

private:
    std::optional<std::size_t> unitAt(const Octets &address) const;
    void answerDiscovery(Outcome &outcome) const;
    void answerQuery(std::uint8_t code, Outcome &outcome) const;
    void takeSetting(std::uint8_t code, const Datagram &datagram, std::optional<std::size_t> addressed,
                     Outcome &outcome);
    // After a new IP was taken: a unit that moves goes there if it may.
    void moveOrStay(SimUnit &unit, Outcome &outcome) const;

    std::vector<SimUnit> m_units;
    AddressRanges m_senderRanges;
    // Broadcast settings carry no target. The program sends its queries and
    // DHCP-on message to the unit it is setting up and the rest to everyone,
    // so a broadcast setting goes to the unit that its sender last spoke to
    // directly, per sender IP so that two senders keep apart.
    std::map<Octets, std::size_t> m_lastAddressed;
};

} // namespace unitsim
