/*
 * Lists an interface's IPv4 subnets from getifaddrs() and tells whether one subnet lies within
 * another. Both sides rest on maskOf(), which clears the host bits so that networks can be
 * compared as plain numbers. Text goes through parseSubnet(), where anything malformed becomes
 * nullopt and so a "no" from subnetContains().
 */
#include "core/diagnosis/InterfaceSubnets.h"

#include "core/message/Ipv4.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <bit>
#include <charconv>
#include <optional>

namespace core {
namespace {

constexpr int ADDRESS_BITS = 32;

struct Subnet {
    std::uint32_t network = 0;
    int prefix = ADDRESS_BITS;
};

std::uint32_t maskOf(int prefix)
{
    // Prefix 0 stands apart because shifting a 32-bit value by 32 is undefined. Prefix 24 shifts
    // by 8 and gives 0xFFFFFF00.
    return prefix == 0 ? 0 : ~std::uint32_t{0} << (ADDRESS_BITS - prefix);
}

std::optional<Subnet> parseSubnet(std::string_view text)
{
    const std::size_t slash = text.find('/');
    const std::optional<Octets> octets = parseDotted(text.substr(0, slash));
    if (!octets)
        return std::nullopt;
    int prefix = ADDRESS_BITS;
    if (slash != std::string_view::npos) {
        const std::string_view digits = text.substr(slash + 1);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
        // The digits must be used up to the end, so "24x" and an empty prefix are refused.
        if (error != std::errc() || end != digits.data() + digits.size() || prefix < 0 || prefix > ADDRESS_BITS)
            return std::nullopt;
    }
    return Subnet{Ipv4Address(*octets).number() & maskOf(prefix), prefix};
}

} // namespace

std::vector<std::string> interfaceSubnets(const std::string &interface)
{
    std::vector<std::string> subnets;
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) != 0)
        return subnets;
    for (const ifaddrs *entry = list; entry; entry = entry->ifa_next) {
        if (interface != entry->ifa_name || !entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET
            || !entry->ifa_netmask)
            continue;
        const auto *address = reinterpret_cast<const sockaddr_in *>(entry->ifa_addr);
        const auto *netmask = reinterpret_cast<const sockaddr_in *>(entry->ifa_netmask);
        const int prefix = std::popcount(netmask->sin_addr.s_addr);
        const std::uint32_t network = Ipv4Address::fromNetworkOrder(address->sin_addr.s_addr).number() & maskOf(prefix);
        subnets.push_back(Ipv4Address::fromNumber(network).text() + '/' + std::to_string(prefix));
    }
    ::freeifaddrs(list);
    return subnets;
}

bool subnetContains(const std::string &subnet, const std::string &address)
{
    const std::optional<Subnet> outer = parseSubnet(subnet);
    const std::optional<Subnet> inner = parseSubnet(address);
    return outer && inner && inner->prefix >= outer->prefix
           && (inner->network & maskOf(outer->prefix)) == outer->network;
}

} // namespace core
