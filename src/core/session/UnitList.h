#pragma once
// The units that answered a discovery, each listed once, in the order their
// first answers were handled.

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
    // Lists the unit unless one with its address was heard on the same
    // interface before, which then counts one answer more; the ports of later
    // answers are not recorded. True if it was added.
    bool add(const ListedUnit &unit);
    void clear();

    std::size_t size() const { return m_units.size(); }
    bool empty() const { return m_units.empty(); }
    const ListedUnit &at(std::size_t row) const { return m_units.at(row); }

private:
    // Address and interface in one number. Every handled answer looks its
    // sender up here, so the table is Qt's: a power-of-two table, where the
    // standard one divides by a prime at every step of the lookup.
    static quint64 keyOf(const ListedUnit &unit) { return quint64{unit.address.number()} << 32 | unit.interfaceIndex; }

    std::vector<ListedUnit> m_units;
    QHash<quint64, std::size_t> m_rows; // key -> row
};

} // namespace core
