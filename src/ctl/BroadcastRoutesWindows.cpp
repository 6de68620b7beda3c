#include "ctl/BroadcastRoutes.h"

#include "core/message/Ipv4.h"
#include "core/message/UnitMessage.h"
#include "core/net/NetworkInterfaces.h"

#include <QString>

// Winsock's headers first: the others lean on them.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <iphlpapi.h>
#include <netioapi.h>

#include <cstring>
#include <optional>

namespace ctl {
namespace {

constexpr int ADDRESS_BITS = 32;
// A /31 (a point-to-point link) or a /32 has no broadcast address.
constexpr int LONGEST_PREFIX_WITH_BROADCAST = 30;
constexpr int TABLE_ATTEMPTS = 4;

std::string adapterName(const IP_ADAPTER_ADDRESSES &adapter)
{
    return QString::fromWCharArray(adapter.FriendlyName).toStdString();
}

// IPv4 adapters, as GetAdaptersAddresses gives them; empty when it cannot.
// The table can grow between the call that sizes it and the one that fills.
class Adapters
{
public:
    Adapters()
    {
        ULONG size = 16 * 1024;
        for (int attempt = 0; attempt < TABLE_ATTEMPTS; ++attempt) {
            m_table.resize(size);
            const ULONG result = ::GetAdaptersAddresses(
                AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER, nullptr, first(),
                &size);
            if (result == NO_ERROR)
                return;
            if (result != ERROR_BUFFER_OVERFLOW)
                break;
        }
        m_table.clear();
    }

    // The adapter with this friendly name, the name the interfaces go by.
    const IP_ADAPTER_ADDRESSES *named(const std::string &name) const
    {
        for (const IP_ADAPTER_ADDRESSES *adapter = m_table.empty() ? nullptr : first(); adapter;
             adapter = adapter->Next)
            if (adapterName(*adapter) == name)
                return adapter;
        return nullptr;
    }

private:
    IP_ADAPTER_ADDRESSES *first() const
    {
        return reinterpret_cast<IP_ADAPTER_ADDRESSES *>(const_cast<std::uint8_t *>(m_table.data()));
    }

    // As operator new aligns it: enough for the records it holds.
    std::vector<std::uint8_t> m_table;
};

std::optional<std::uint32_t> ipv4Of(const SOCKET_ADDRESS &address)
{
    if (!address.lpSockaddr || address.lpSockaddr->sa_family != AF_INET)
        return std::nullopt;
    sockaddr_in ipv4{};
    std::memcpy(&ipv4, address.lpSockaddr, sizeof ipv4);
    return core::Ipv4Address::fromNetworkOrder(ipv4.sin_addr.s_addr).number();
}

std::optional<std::string> firstAddress(const IP_ADAPTER_ADDRESSES &adapter)
{
    for (const IP_ADAPTER_UNICAST_ADDRESS *unicast = adapter.FirstUnicastAddress; unicast; unicast = unicast->Next)
        if (const std::optional<std::uint32_t> address = ipv4Of(unicast->Address))
            return core::Ipv4Address::fromNumber(*address).text();
    return std::nullopt;
}

} // namespace

// Up as the interface's table has it (switched on), running as the
// adapter's operational state (able to pass packets: connected).
InterfaceState interfaceState(const std::string &name)
{
    InterfaceState state;
    state.name = name;
    const Adapters adapters;
    const IP_ADAPTER_ADDRESSES *adapter = adapters.named(name);
    if (!adapter)
        return state;
    state.running = adapter->OperStatus == IfOperStatusUp;
    MIB_IF_ROW2 row{};
    row.InterfaceLuid = adapter->Luid;
    state.up = ::GetIfEntry2(&row) == NO_ERROR ? row.AdminStatus == NET_IF_ADMIN_STATUS_UP : state.running;
    for (const IP_ADAPTER_UNICAST_ADDRESS *unicast = adapter->FirstUnicastAddress; unicast; unicast = unicast->Next) {
        const std::optional<std::uint32_t> address = ipv4Of(unicast->Address);
        if (!address)
            continue;
        const int prefix = std::min<int>(unicast->OnLinkPrefixLength, ADDRESS_BITS);
        InterfaceAddress entry{core::Ipv4Address::fromNumber(*address).text(), prefix, {}};
        if (prefix <= LONGEST_PREFIX_WITH_BROADCAST) {
            const std::uint32_t hostBits
                = prefix == 0 ? ~std::uint32_t{0} : ~(~std::uint32_t{0} << (ADDRESS_BITS - prefix));
            entry.broadcast = core::Ipv4Address::fromNumber(*address | hostBits).text();
        }
        state.addresses.push_back(entry);
    }
    return state;
}

// Windows sends a limited broadcast from a socket bound to an adapter's
// address out of that adapter, which is how a discovery goes through each;
// from an unbound socket, out of the adapter the system finds best, the one
// with the lowest metric.
std::string broadcastRoute(const std::string &interfaceName, const core::SystemPrograms &)
{
    const Adapters adapters;
    std::string route(core::BROADCAST_ADDRESS);
    if (!interfaceName.empty()) {
        const IP_ADAPTER_ADDRESSES *adapter = adapters.named(interfaceName);
        const std::optional<std::string> address = adapter ? firstAddress(*adapter) : std::nullopt;
        if (!address)
            return "none: no adapter of that name has an IPv4 address";
        route += " leaves by " + interfaceName + " from " + *address;
        route += " (interface metric " + std::to_string(adapter->Ipv4Metric) + ')';
        return route;
    }
    sockaddr_in broadcast{};
    broadcast.sin_family = AF_INET;
    broadcast.sin_addr.s_addr = core::LIMITED_BROADCAST.networkOrder();
    DWORD index = 0;
    if (const DWORD result = ::GetBestInterfaceEx(reinterpret_cast<sockaddr *>(&broadcast), &index); result != NO_ERROR)
        return "unknown: the system names no adapter for it (error " + std::to_string(result) + ')';
    route += " from an unbound socket leaves by " + core::interfaceName(index);
    return route;
}

} // namespace ctl
