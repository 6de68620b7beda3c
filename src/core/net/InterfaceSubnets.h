#pragma once
// The IPv4 subnets each interface holds, as they stood when looked at. A unit
// outside all of the subnets of the interface it answered on was given an
// address for another network: the hosts of its LAN cannot reach it by that
// address. A firewall zone that names a subnet takes in the interfaces whose
// subnets lie within it.

#include "core/message/Ipv4.h"

#include <cstdint>
#include <map>
#include <string>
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

// The IPv4 subnets the interface with this name holds, as "10.0.1.0/24";
// none for a name no interface has.
std::vector<std::string> interfaceSubnets(const std::string &interface);

// Whether ADDRESS ("10.0.1.7" or "10.0.1.0/24") lies within SUBNET
// ("10.0.0.0/16", or one address); false for anything that is not IPv4.
bool subnetContains(const std::string &subnet, const std::string &address);

} // namespace core
