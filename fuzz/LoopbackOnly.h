#pragma once
// The fuzz target sends a discovery broadcast when it empties the unit list.
// That must never reach a real network, so it runs only where loopback is the
// one interface: the private namespace of scripts/in-netns.

#include <net/if.h>

#include <string_view>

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
