/*
 * Works on IPv4 addresses as 32-bit numbers, so that belonging to a subnet comes down to masking
 * and comparing. The class copies each interface's networks and masks at construction, and holds()
 * answers from that copy alone. interfaceSubnets() instead asks the system anew on each call, and
 * subnetContains() works purely on text.
 */
#include "core/net/InterfaceSubnets.h"

#include "core/net/NetworkInterfaces.h"

#include <QNetworkInterface>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace core {

namespace {

constexpr int ADDRESS_BITS = 32;

struct PrefixedSubnet {
    std::uint32_t network = 0;
    int prefix = ADDRESS_BITS;
};

std::uint32_t maskOf(int prefix)
{
    // Prefix 0 is handled apart because shifting a 32-bit value by 32 is undefined. For 24 the
    // shift is by 8, which gives 0xFFFFFF00. Callers must keep the prefix within 0 to 32.
    return prefix == 0 ? 0 : ~std::uint32_t{0} << (ADDRESS_BITS - prefix);
}

std::optional<PrefixedSubnet> parseSubnet(std::string_view text)
{
    const std::size_t slash = text.find('/');
    // Without a slash, substr() takes the whole text and the prefix stays 32: a single address.
    const std::optional<Octets> octets = parseDotted(text.substr(0, slash));
    if (!octets)
        return std::nullopt;
    int prefix = ADDRESS_BITS;
    if (slash != std::string_view::npos) {
        const std::string_view digits = text.substr(slash + 1);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
        // The digits must be used up to the end, so "24x" and an empty prefix are refused along
        // with "33" and "-1".
        if (error != std::errc() || end != digits.data() + digits.size() || prefix < 0 || prefix > ADDRESS_BITS)
            return std::nullopt;
    }
    return PrefixedSubnet{Ipv4Address(*octets).number() & maskOf(prefix), prefix};
}

bool isIpv4(const QNetworkAddressEntry &entry)
{
    return entry.ip().protocol() == QAbstractSocket::IPv4Protocol;
}

} // namespace

InterfaceSubnets::InterfaceSubnets()
{
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            if (!isIpv4(entry))
                continue;
            const std::uint32_t mask = entry.netmask().toIPv4Address();
            // Masked once here, so holds() need only mask the address it is given. Interfaces
            // without IPv4 get no entry, which holds() relies on.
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

std::vector<std::string> interfaceSubnets(const std::string &interface)
{
    std::vector<std::string> subnets;
    // By index: a name is bytes, and QNetworkInterface would take it as text.
    const unsigned index = interfaceIndex(interface);
    if (index == 0)
        return subnets;
    for (const QNetworkAddressEntry &entry : QNetworkInterface::interfaceFromIndex(int(index)).addressEntries()) {
        // Qt gives a negative prefix length when it is not known, and maskOf() cannot take one.
        if (!isIpv4(entry) || entry.prefixLength() < 0)
            continue;
        const int prefix = entry.prefixLength();
        const std::uint32_t network = entry.ip().toIPv4Address() & maskOf(prefix);
        subnets.push_back(Ipv4Address::fromNumber(network).text() + '/' + std::to_string(prefix));
    }
    return subnets;
}

bool subnetContains(const std::string &subnet, const std::string &address)
{
    const std::optional<PrefixedSubnet> outer = parseSubnet(subnet);
    const std::optional<PrefixedSubnet> inner = parseSubnet(address);
    return outer && inner && inner->prefix >= outer->prefix
           && (inner->network & maskOf(outer->prefix)) == outer->network;
}

} // namespace core
