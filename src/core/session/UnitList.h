#pragma once
// The units that answered a discovery, each listed once, in the order their
// first answers were handled.

#include "core/message/Ipv4.h"
#include "core/message/UnitMessage.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

namespace core {

struct ListedUnit {
    Ipv4Address address;
    std::uint16_t sourcePort = 0; // of the unit's first answer
    std::uint16_t localPort = 0;  // where that answer arrived
    unsigned interfaceIndex = 0;  // the network interface it arrived on; 0 when not known
    Text8 name{};                 // the unit name its first answer carried
};

class UnitList final
{
public:
    // Lists the unit unless one with its address was heard on the same
    // interface before; the ports of later answers are not recorded. True if
    // it was added.
    bool add(const ListedUnit &unit);
    void clear();

    std::size_t size() const { return m_units.size(); }
    bool empty() const { return m_units.empty(); }
    const ListedUnit &at(std::size_t row) const { return m_units.at(row); }

private:
    struct Key {
        Ipv4Address address;
        unsigned interfaceIndex;
        friend bool operator==(const Key &, const Key &) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key &key) const noexcept
        {
            return std::hash<std::uint64_t>{}(std::uint64_t{key.address.number()} << 32 | key.interfaceIndex);
        }
    };

    std::vector<ListedUnit> m_units;
    std::unordered_set<Key, KeyHash> m_keys;
};

} // namespace core
