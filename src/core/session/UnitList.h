#pragma once
// The units that answered a discovery, each listed once, in the order their
// first answers were handled. Any sender can claim to be a unit, so the list
// stops at a bound and counts what it turned away: a flood of made-up
// senders can then hide real units, but not without saying so.

#include "core/message/Ipv4.h"
#include "core/message/UnitMessage.h"

#include <QHash>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace core {

struct ListedUnit {
    Ipv4Address address;
    std::uint16_t sourcePort = 0; // of the unit's first answer
    std::uint16_t localPort = 0;  // where that answer arrived
    unsigned interfaceIndex = 0;  // the network interface it arrived on; 0 when not known
    Text8 name{};                 // the unit name its first answer carried
    // Discovery answers from this address on this interface since the list
    // was cleared. More than one: several units share the address, and a
    // unicast reaches only one of them.
    std::size_t answerCount = 1;
};

class UnitList final
{
public:
    // Far more than any network holds, and a few MiB when full.
    static constexpr std::size_t UNIT_LIMIT = 65536;

    // Lists at most unitLimit units (at least one); tests lower it.
    explicit UnitList(std::size_t unitLimit = UNIT_LIMIT);

    // Lists the unit unless one with its address was heard on the same
    // interface before, which then counts one answer more; the ports of later
    // answers are not recorded. A new unit that finds the list full is
    // counted instead. True if it was added.
    bool add(const ListedUnit &unit);
    // Empties the list and sets the turned-away count back to zero.
    void clear();

    std::size_t size() const { return m_units.size(); }
    std::size_t limit() const { return m_limit; }
    // Answers from units not listed because the list was full, since it was
    // last cleared. A unit that answers twice counts twice: telling them
    // apart would take the memory the bound saves.
    std::uint64_t overflowCount() const { return m_overflow; }
    bool empty() const { return m_units.empty(); }
    const ListedUnit &at(std::size_t row) const { return m_units.at(row); }
    // The unit listed for this address and interface; nullptr when none is.
    const ListedUnit *find(Ipv4Address address, unsigned interfaceIndex) const;

private:
    // Address and interface in one number. Every handled answer looks its
    // sender up here, so the table is Qt's: a power-of-two table, where the
    // standard one divides by a prime at every step of the lookup.
    static quint64 keyOf(Ipv4Address address, unsigned interfaceIndex)
    {
        return quint64{address.number()} << 32 | interfaceIndex;
    }
    static quint64 keyOf(const ListedUnit &unit) { return keyOf(unit.address, unit.interfaceIndex); }

    std::size_t m_limit;
    std::vector<ListedUnit> m_units;
    QHash<quint64, std::size_t> m_rows; // key -> row
    std::uint64_t m_overflow = 0;
};

} // namespace core
