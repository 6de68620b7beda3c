#include "core/net/NetworkInterfaces.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>

namespace core {

std::vector<NetworkInterface> broadcastInterfaces()
{
    std::vector<NetworkInterface> interfaces;
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return interfaces;
    for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        if ((entry->ifa_flags & IFF_LOOPBACK) || !(entry->ifa_flags & IFF_BROADCAST))
            continue;
        const unsigned index = ::if_nametoindex(entry->ifa_name);
        const bool listed = std::any_of(interfaces.begin(), interfaces.end(),
                                        [index](const NetworkInterface &known) { return known.index == index; });
        if (index != 0 && !listed)
            interfaces.push_back({index, entry->ifa_name});
    }
    ::freeifaddrs(list);
    std::sort(interfaces.begin(), interfaces.end(),
              [](const NetworkInterface &a, const NetworkInterface &b) { return a.index < b.index; });
    return interfaces;
}

bool isBroadcastInterface(unsigned index)
{
    const std::vector<NetworkInterface> interfaces = broadcastInterfaces();
    return std::any_of(interfaces.begin(), interfaces.end(),
                       [index](const NetworkInterface &interface) { return interface.index == index; });
}

std::string interfaceName(unsigned index)
{
    char name[IF_NAMESIZE] = {};
    if (::if_indextoname(index, name))
        return name;
    return std::to_string(index);
}

std::string interfaceText(unsigned index)
{
    return index == 0 ? std::string() : interfaceName(index);
}

} // namespace core
