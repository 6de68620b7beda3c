#pragma once
// Which way the kernel would send a datagram to an address, policy routing
// included, as `ip route get` tells it. Checks take the lookup as a function
// so that tests can give routing tables of their own.

#include "core/diagnosis/SystemPrograms.h"

#include <functional>
#include <string>

namespace core {

struct RouteAnswer {
    enum class State { Found, NoRoute, Unknown };
    State state = State::Unknown;
    std::string device; // the interface it leaves by, when found
    std::string text;   // ip's words, or why there are none
};

using RouteLookup = std::function<RouteAnswer(const std::string &address)>;

// A lookup in this network namespace's tables; nothing is sent.
RouteAnswer systemRoute(const std::string &address);
// The same through PROGRAMS' ip: tests give programs of their own.
RouteAnswer routeAsking(const SystemPrograms &programs, const std::string &address);

// An address outside every private range: where the route to it leaves is
// where a default route, or a VPN, takes what is not on a LAN.
inline constexpr const char *PUBLIC_PROBE_ADDRESS = "192.0.43.10";

} // namespace core
