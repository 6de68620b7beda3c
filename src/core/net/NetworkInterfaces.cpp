/*
 * Picks the interfaces fit for broadcasts out of what Qt reports at the time of each call. Nothing
 * is cached, so isBroadcastInterface() goes through all interfaces again and its answer can change
 * between two calls.
 */
#include "core/net/NetworkInterfaces.h"

#include <QNetworkInterface>

#include <algorithm>

namespace core {

namespace {

bool hasIpv4Address(const QNetworkInterface &interface)
{
    // Kept in a variable because addressEntries() returns a new list each time, and begin and end
    // must belong to the same one.
    const QList<QNetworkAddressEntry> entries = interface.addressEntries();
    return std::any_of(entries.begin(), entries.end(), [](const QNetworkAddressEntry &entry) {
        return entry.ip().protocol() == QAbstractSocket::IPv4Protocol;
    });
}

} // namespace

std::vector<NetworkInterface> broadcastInterfaces()
{
    std::vector<NetworkInterface> interfaces;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const QNetworkInterface::InterfaceFlags flags = interface.flags();
        // Index 0 means "not known" to the callers, so an interface without a positive index could
        // not be named in a send.
        if (flags.testFlag(QNetworkInterface::IsLoopBack) || !flags.testFlag(QNetworkInterface::CanBroadcast)
            || interface.index() <= 0 || !hasIpv4Address(interface))
            continue;
        const auto index = static_cast<unsigned>(interface.index());
        interfaces.push_back({index, interfaceName(index)});
    }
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

std::string interfaceText(unsigned index)
{
    // Without this case interfaceName() would fall back to the digits and show "0".
    return index == 0 ? std::string() : interfaceName(index);
}

} // namespace core
