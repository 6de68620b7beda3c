/*
 * Gives every message code a readable name, trying the known items first, then discovery, then the
 * query range, and at last the bare number.
 */
#include "core/message/CodeNames.h"

#include "core/message/UnitMessage.h"

#include <optional>
#include <string_view>

namespace core {
namespace {

std::optional<std::string_view> itemName(std::uint8_t code)
{
    switch (code) {
    case MSG_DHCP: return "DHCP";
    case MSG_NTP_ENABLE: return "NTP";
    case MSG_HOSTNAME: return "HOSTNAME";
    case MSG_GATEWAY: return "GATEWAY";
    case MSG_NETMASK: return "NETMASK";
    case MSG_IP: return "IP";
    case MSG_MAC: return "MAC";
    case MSG_NTP_SERVER: return "NTP SERVER";
    default: return std::nullopt;
    }
}

} // namespace

std::string codeName(std::uint8_t code)
{
    if (const auto name = itemName(code))
        return std::string(*name);
    if (code == MSG_DISCOVER)
        return "DISCOVER";
    // The upper bound keeps codes from 201 up out of the query range. Code 112 is item 12, "QUERY
    // IP"; code 105 has no named item and gives "QUERY ITEM 5".
    if (code >= QUERY_OFFSET && code < MSG_DISCOVER) {
        const auto item = static_cast<std::uint8_t>(code - QUERY_OFFSET);
        const auto name = itemName(item);
        return "QUERY " + (name ? std::string(*name) : "ITEM " + std::to_string(item));
    }
    return "CODE " + std::to_string(code);
}

} // namespace core
