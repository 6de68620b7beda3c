/*
 * Maps setting items to message codes, fields and messages by explicit switches. On the way in,
 * decodeAnswer turns a datagram into an item with its value, and apply stores that value in the
 * matching field. On the way out, settingMessages builds the messages from the fields. An item's
 * value type is repeated in decodeAnswer, apply and the choice of builder, so these must change
 * together.
 */
#include "core/settings/UnitSettings.h"

#include <algorithm>

namespace core {

// Must agree with the cases of decodeAnswer, which maps the same codes back to items.
std::uint8_t messageCode(SettingItem item)
{
    switch (item) {
    case SettingItem::Dhcp: return MSG_DHCP;
    case SettingItem::Ntp: return MSG_NTP_ENABLE;
    case SettingItem::HostName: return MSG_HOSTNAME;
    case SettingItem::Gateway: return MSG_GATEWAY;
    case SettingItem::Netmask: return MSG_NETMASK;
    case SettingItem::Ip: return MSG_IP;
    case SettingItem::Mac: return MSG_MAC;
    case SettingItem::NtpServer: return MSG_NTP_SERVER;
    }
    // Reached just for a number outside the enum.
    return 0;
}

std::optional<ItemAnswer> decodeAnswer(const ReceiveBuffer &datagram)
{
    switch (datagram.code()) {
    // For the two flags the payload's first byte is kept beside the decoded bool, because
    // different bytes can read as off.
    case MSG_DHCP: return ItemAnswer{SettingItem::Dhcp, datagram.flag(), datagram.at(HEAD_SIZE)};
    case MSG_NTP_ENABLE: return ItemAnswer{SettingItem::Ntp, datagram.flag(), datagram.at(HEAD_SIZE)};
    case MSG_HOSTNAME: return ItemAnswer{SettingItem::HostName, datagram.hostName()};
    case MSG_GATEWAY: return ItemAnswer{SettingItem::Gateway, datagram.address()};
    case MSG_NETMASK: return ItemAnswer{SettingItem::Netmask, datagram.address()};
    case MSG_IP: return ItemAnswer{SettingItem::Ip, datagram.address()};
    case MSG_MAC: return ItemAnswer{SettingItem::Mac, datagram.mac()};
    case MSG_NTP_SERVER: return ItemAnswer{SettingItem::NtpServer, datagram.address()};
    // Any other code gives an empty result, so the caller can tell it from an answer whose value
    // is zero.
    default: return std::nullopt;
    }
}

// The alternative held must fit the item, as it does in what decodeAnswer returns; otherwise
// std::get throws std::bad_variant_access and no field changes.
void UnitSettings::apply(const ItemAnswer &answer)
{
    switch (answer.item) {
    case SettingItem::Dhcp: dhcp = std::get<bool>(answer.value); break;
    case SettingItem::Ntp: ntp = std::get<bool>(answer.value); break;
    case SettingItem::HostName: hostName = std::get<Text8>(answer.value); break;
    case SettingItem::Gateway: gateway = std::get<Octets>(answer.value); break;
    case SettingItem::Netmask: netmask = std::get<Octets>(answer.value); break;
    case SettingItem::Ip: ip = std::get<Octets>(answer.value); break;
    case SettingItem::Mac: mac = std::get<MacAddress>(answer.value); break;
    case SettingItem::NtpServer: ntpServer = std::get<Octets>(answer.value); break;
    }
}

std::array<SettingMessage, 7> settingMessages(const UnitSettings &settings)
{
    // The order of the entries is the order of sending. The DHCP entry alone picks its destination
    // from the settings: the target when on, broadcast when off.
    return {{
        {settings.dhcp ? Destination::Target : Destination::Broadcast, buildFlag(MSG_DHCP, settings.dhcp)},
        {Destination::Broadcast, buildFlag(MSG_NTP_ENABLE, settings.ntp)},
        {Destination::Broadcast, buildHostName(settings.hostName)},
        {Destination::Broadcast, buildAddress(MSG_GATEWAY, settings.gateway)},
        {Destination::Broadcast, buildAddress(MSG_NETMASK, settings.netmask)},
        {Destination::Broadcast, buildAddress(MSG_IP, settings.ip)},
        {Destination::Broadcast, buildAddress(MSG_NTP_SERVER, settings.ntpServer)},
    }};
}

} // namespace core
