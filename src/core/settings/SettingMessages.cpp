/*
 * Translates between setting values and datagrams, in both directions. The item's kind, looked up
 * in the settings table, picks the reader or builder, so items of one kind share a branch and
 * differ by code alone.
 */
#include "core/settings/SettingMessages.h"

namespace core {
namespace {

// The settable items in the order of their codes, as they are sent.
constexpr std::array<SettingItem, SETTABLE_ITEMS.size()> SENT_ITEMS = [] {
    // The filter is the one that sizes SETTABLE_ITEMS, so the copy fills the array exactly and
    // cannot run past it.
    std::array<SettingItem, SETTABLE_ITEMS.size()> items{};
    std::copy_if(QUERIED_ITEMS.begin(), QUERIED_ITEMS.end(), items.begin(), isSettable);
    return items;
}();

Bytes settingBytes(const UnitSettings &settings, SettingItem item)
{
    const SettingValue value = heldValue(settings, item);
    switch (kindOf(item)) {
    case SettingKind::Flag: return buildFlag(messageCode(item), std::get<bool>(value));
    case SettingKind::HostName: return buildHostName(std::get<Text8>(value));
    case SettingKind::Address: return buildAddress(messageCode(item), std::get<Octets>(value));
    // SENT_ITEMS leaves the MAC address out, so settingMessages does not get here; the result
    // would be empty bytes.
    case SettingKind::Mac: break;
    }
    return {};
}

} // namespace

std::optional<ItemAnswer> decodeAnswer(const ReceiveBuffer &datagram)
{
    const std::optional<SettingItem> item = itemWithCode(datagram.code());
    if (!item)
        return std::nullopt;
    switch (kindOf(*item)) {
    // The raw byte goes along with the flag because the bool alone cannot tell 0x00 from 0x02.
    case SettingKind::Flag: return ItemAnswer{*item, datagram.flag(), datagram.at(HEAD_SIZE)};
    case SettingKind::HostName: return ItemAnswer{*item, datagram.hostName()};
    case SettingKind::Address: return ItemAnswer{*item, datagram.address()};
    case SettingKind::Mac: return ItemAnswer{*item, datagram.mac()};
    }
    return std::nullopt;
}

std::array<SettingMessage, SETTABLE_ITEMS.size()> settingMessages(const UnitSettings &settings)
{
    std::array<SettingMessage, SETTABLE_ITEMS.size()> messages;
    for (std::size_t index = 0; index < SENT_ITEMS.size(); ++index) {
        const SettingItem item = SENT_ITEMS[index];
        // Both conditions count: DHCP off is broadcast like the other items.
        const bool toTarget = item == SettingItem::Dhcp && settings.dhcp;
        messages[index] = {toTarget ? Destination::Target : Destination::Broadcast, settingBytes(settings, item)};
    }
    return messages;
}

} // namespace core
