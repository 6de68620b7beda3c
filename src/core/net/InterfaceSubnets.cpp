#include "core/net/InterfaceSubnets.h"

#include <QNetworkInterface>

#include <algorithm>

namespace core {

InterfaceSubnets::InterfaceSubnets()
{
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            const std::uint32_t mask = entry.netmask().toIPv4Address();
            m_subnets[unsigned(interface.index())].push_back({entry.ip().toIPv4Address() & mask, mask});
        }
    }
}

bool InterfaceSubnets::holds(unsigned interfaceIndex, Ipv4Address address) const
{
    const auto found = m_subnets.find(interfaceIndex);
    if (found == m_subnets.end())
        return true;
    return std::any_of(found->second.begin(), found->second.end(),
                       [address](const Subnet &subnet) { return (address.number() & subnet.mask) == subnet.network; });
}

} // namespace core
