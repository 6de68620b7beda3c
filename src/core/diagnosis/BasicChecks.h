#pragma once
// The two checks that stop every discovery: no interface can broadcast, or
// another program holds the port the answers arrive at.

#include "core/diagnosis/Finding.h"

#include <cstdint>
#include <string>
#include <vector>

namespace core {

CheckReport checkBroadcastInterfaces(const std::vector<std::string> &interfaces);

// PROBLEM: why the port could not be bound, empty when it could; HOLDERS:
// who holds it, as far as this user can see ("x (pid 12)"), or empty.
CheckReport checkPort(std::uint16_t port, const std::string &problem, const std::string &holders);

} // namespace core
