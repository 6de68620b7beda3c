/*
 * Checks setting values at three points and names the first mismatch in a text, or gives nullopt.
 * A decoded answer is held against the raw bytes read by byteAt and valueAt, a changed settings
 * object against its earlier copy, and outgoing messages against the settings they came from, by
 * decoding them again. Items are compared as ItemValue variants, which valueOf picks out of the
 * settings. No state is kept between calls.
 */
#include "SettingsInvariants.h"

#include "core/settings/SettingMessages.h"

#include <string_view>

namespace fuzzcheck {
namespace {

using core::SettingItem;

std::string itemName(SettingItem item)
{
    return "item " + std::to_string(int(item)) + " (code " + std::to_string(int(core::messageCode(item))) + ")";
}

// A number outside the listed items falls past the switch and counts as the wrong kind. A new item
// needs a case here and in valueOf, or its answers are reported as broken.
bool holdsKindOf(const ItemValue &value, SettingItem item)
{
    switch (item) {
    case SettingItem::Dhcp:
    case SettingItem::Ntp: return std::holds_alternative<bool>(value);
    case SettingItem::HostName: return std::holds_alternative<core::Text8>(value);
    case SettingItem::Mac: return std::holds_alternative<core::MacAddress>(value);
    case SettingItem::Gateway:
    case SettingItem::Netmask:
    case SettingItem::Ip:
    case SettingItem::NtpServer: return std::holds_alternative<core::Octets>(value);
    }
    return false;
}

} // namespace

ItemValue valueOf(const core::UnitSettings &settings, SettingItem item)
{
    switch (item) {
    case SettingItem::Dhcp: return settings.dhcp;
    case SettingItem::Ntp: return settings.ntp;
    case SettingItem::HostName: return settings.hostName;
    case SettingItem::Gateway: return settings.gateway;
    case SettingItem::Netmask: return settings.netmask;
    case SettingItem::Ip: return settings.ip;
    case SettingItem::Mac: return settings.mac;
    case SettingItem::NtpServer: return settings.ntpServer;
    }
    return false;
}

Problem answerProblem(const core::ItemAnswer &answer, std::span<const std::uint8_t> datagram)
{
    if (core::messageCode(answer.item) != byteAt(datagram, 1))
        return itemName(answer.item) + " from a datagram with code " + std::to_string(byteAt(datagram, 1));
    // Variants holding different alternatives compare unequal anyway; testing the kind first gives
    // that case its own message.
    if (!holdsKindOf(answer.value, answer.item))
        return itemName(answer.item) + " holds a value of another item's kind";
    if (const auto *name = std::get_if<core::Text8>(&answer.value)) {
        if (name->size() > core::HOST_NAME_LIMIT)
            return "host name of " + std::to_string(name->size()) + " bytes";
        if (std::string_view(*name).find('\0') != std::string_view::npos)
            return "host name with a 0 byte";
    }
    if (answer.value != valueAt(datagram, answer.item))
        return itemName(answer.item) + " differs from what the payload says";
    return std::nullopt;
}

Problem applyProblem(const core::UnitSettings &before, const core::UnitSettings &after, const core::ItemAnswer &answer)
{
    // Compares values, not writes: an answer repeating what the item already held passes.
    for (const SettingItem item : core::QUERIED_ITEMS) {
        if (item == answer.item) {
            if (valueOf(after, item) != answer.value)
                return itemName(item) + " was not taken";
        } else if (valueOf(after, item) != valueOf(before, item)) {
            return "an answer about " + itemName(answer.item) + " changed " + itemName(item);
        }
    }
    return std::nullopt;
}

Problem roundTripProblem(const core::UnitSettings &settings)
{
    // Indexed by the item's number, so the numbers of all queried items must stay below
    // QUERIED_ITEMS.size().
    std::array<int, core::QUERIED_ITEMS.size()> sent{};
    for (const core::SettingMessage &message : settingMessages(settings)) {
        const core::ReceiveBuffer buffer(message.bytes);
        const auto answer = core::decodeAnswer(buffer);
        if (!buffer.startsWithBrace() || !answer)
            return "a setting message with code " + std::to_string(buffer.code()) + " reads as no answer";
        if (answer->item == SettingItem::Mac)
            return "the MAC address was sent";
        if (answer->value != valueOf(settings, answer->item))
            return itemName(answer->item) + " reads back as another value";
        // True just for DHCP switched on; DHCP switched off must go elsewhere, like the other
        // items.
        const bool toTarget = answer->item == SettingItem::Dhcp && settings.dhcp;
        if ((message.destination == core::Destination::Target) != toTarget)
            return itemName(answer->item) + " goes to the wrong destination";
        ++sent[std::size_t(answer->item)];
    }
    // Runs after all messages are counted, since an item left out shows up only as a count of 0; a
    // repeated one shows as 2.
    for (const SettingItem item : core::QUERIED_ITEMS)
        if (sent[std::size_t(item)] != (item == SettingItem::Mac ? 0 : 1))
            return itemName(item) + " sent " + std::to_string(sent[std::size_t(item)]) + " times";
    return std::nullopt;
}

} // namespace fuzzcheck
