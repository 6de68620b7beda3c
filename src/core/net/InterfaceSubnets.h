#pragma once
// The IPv4 subnets each interface holds, as they stood when looked at. A unit
// outside all of the subnets of the interface it answered on was given an
// address for another network: the hosts of its LAN cannot reach it by that
// address.

#include "core/message/Ipv4.h"

#include <cstdint>
#include <map>
#include <vector>

namespace core {

class InterfaceSubnets final
{
public:
    // Looks at every interface once.
    InterfaceSubnets();

    // False only when the interface has IPv4 subnets and none holds the
    // address; an interface not known (0, or gone) says nothing against it.
    bool holds(unsigned interfaceIndex, Ipv4Address address) const;

private:
    struct Subnet {
        std::uint32_t network = 0;
        std::uint32_t mask = 0;
    };
    std::map<unsigned, std::vector<Subnet>> m_subnets; // by interface index
};

} // namespace core
