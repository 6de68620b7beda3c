#pragma once
// Tools that flood or fuzz the program send broadcasts that must never reach a
// real network, so they run only where loopback is the one interface: the
// private namespace of scripts/in-netns.

#include <net/if.h>

#include <string_view>

namespace core {

inline bool onlyLoopbackInterface()
{
    struct if_nameindex *const interfaces = ::if_nameindex();
    if (!interfaces)
        return false;
    bool onlyLoopback = true;
    for (const struct if_nameindex *entry = interfaces; entry->if_index != 0; ++entry)
        onlyLoopback = onlyLoopback && std::string_view(entry->if_name) == "lo";
    ::if_freenameindex(interfaces);
    return onlyLoopback;
}

} // namespace core
