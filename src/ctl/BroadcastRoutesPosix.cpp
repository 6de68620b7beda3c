#include "ctl/BroadcastRoutes.h"

#include "core/message/Ipv4.h"
#include "core/message/UnitMessage.h"

#include <QByteArray>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <bit>

namespace ctl {
namespace {

constexpr std::string_view NO_ADDRESS = "0.0.0.0";

std::string dotted(const sockaddr *address)
{
    if (!address || address->sa_family != AF_INET)
        return {};
    return core::Ipv4Address::fromNetworkOrder(reinterpret_cast<const sockaddr_in *>(address)->sin_addr.s_addr).text();
}

int prefixLength(const sockaddr *netmask)
{
    if (!netmask || netmask->sa_family != AF_INET)
        return 0;
    return std::popcount(reinterpret_cast<const sockaddr_in *>(netmask)->sin_addr.s_addr);
}

} // namespace

// From getifaddrs, not QNetworkInterface: where an address has no broadcast
// address, QNetworkInterface makes one up from the netmask, and an address
// without one is what doctor has to show.
InterfaceState interfaceState(const std::string &name)
{
    InterfaceState state;
    state.name = name;
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return state;
    for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        if (name != entry->ifa_name)
            continue;
        state.up = entry->ifa_flags & IFF_UP;
        state.running = entry->ifa_flags & IFF_RUNNING;
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        InterfaceAddress address{dotted(entry->ifa_addr), prefixLength(entry->ifa_netmask), {}};
        // Where an address was added without one, getifaddrs gives the
        // address itself as its broadcast address.
        if (entry->ifa_flags & IFF_BROADCAST) {
            const std::string broadcast = dotted(entry->ifa_broadaddr);
            if (broadcast != address.address && broadcast != NO_ADDRESS)
                address.broadcast = broadcast;
        }
        state.addresses.push_back(address);
    }
    ::freeifaddrs(list);
    return state;
}

std::string broadcastRoute(const std::string &interfaceName, const core::SystemPrograms &programs)
{
    std::vector<std::string> arguments{"route", "get", std::string(core::BROADCAST_ADDRESS)};
    if (!interfaceName.empty())
        arguments.insert(arguments.end(), {"oif", interfaceName});
    const core::ProgramRun ip = programs.run("ip", arguments);
    if (ip.state == core::ProgramRun::State::NotFound || ip.state == core::ProgramRun::State::NotStarted)
        return "unknown: the ip command (iproute2) cannot be run: " + ip.why;
    if (ip.state != core::ProgramRun::State::Ended)
        return "unknown: ip route get did not answer: " + ip.why;
    // Bytes, not text: the interface's name in it need not be UTF-8.
    const QByteArray output = QByteArray::fromStdString(ip.output).simplified();
    if (ip.exitCode != 0 || output.isEmpty())
        return "none: " + QByteArray::fromStdString(ip.errors).simplified().toStdString();
    return output.toStdString();
}

} // namespace ctl
