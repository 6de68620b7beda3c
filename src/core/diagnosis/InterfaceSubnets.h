#pragma once
// The IPv4 subnets an interface holds, as "10.0.1.0/24".

#include <string>
#include <vector>

namespace core {

std::vector<std::string> interfaceSubnets(const std::string &interface);

// Whether ADDRESS ("10.0.1.7" or "10.0.1.0/24") lies within SUBNET
// ("10.0.0.0/16", or one address); false for anything that is not IPv4.
bool subnetContains(const std::string &subnet, const std::string &address);

} // namespace core
