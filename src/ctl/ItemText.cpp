/*
 * Turns the answer for one setting into text for people or into a JSON value, and builds such an
 * answer from a set of settings. The form of the output follows the type the answer's value holds,
 * not its item. Settings passed through itemOf() therefore print by the same rules as answers from
 * a unit.
 */
#include "ctl/ItemText.h"

#include "core/text/TerminalText.h"
#include "ctl/TextEncoding.h"

namespace ctl {
namespace {

constexpr std::uint8_t FLAG_ON_BYTE = 0x01;
constexpr std::uint8_t FLAG_OFF_BYTE = 0x00;

} // namespace

void appendValueText(std::string &out, const core::ItemAnswer &answer)
{
    if (const bool *on = std::get_if<bool>(&answer.value)) {
        out += *on ? "on" : "off";
        // The word alone would hide an unusual byte: a true value with the byte 02 reads "on (byte
        // 02)".
        if (answer.flagByte != FLAG_ON_BYTE && answer.flagByte != FLAG_OFF_BYTE) {
            out += " (byte ";
            appendHexByte(out, answer.flagByte);
            out += ')';
        }
    } else if (const core::Text8 *name = std::get_if<core::Text8>(&answer.value)) {
        out += '"';
        core::appendTerminalLatin1(out, *name);
        out += '"';
    } else if (const core::Octets *address = std::get_if<core::Octets>(&answer.value)) {
        out += core::dottedText(*address);
    } else if (const core::MacAddress *mac = std::get_if<core::MacAddress>(&answer.value)) {
        out += core::formatMac(*mac);
    }
}

// Writes one value for the type held, as the key before it needs. A new type in the answer needs a
// branch here: without one nothing is written, and the writer throws at the next key or end.
void writeValueJson(JsonWriter &json, const core::ItemAnswer &answer)
{
    if (const bool *on = std::get_if<bool>(&answer.value))
        json.beginObject().key("on").boolean(*on).key("raw").number(answer.flagByte).endObject();
    else if (const core::Text8 *name = std::get_if<core::Text8>(&answer.value))
        json.string(*name);
    else if (const core::Octets *address = std::get_if<core::Octets>(&answer.value))
        json.string(core::dottedText(*address));
    else if (const core::MacAddress *mac = std::get_if<core::MacAddress>(&answer.value))
        json.string(core::formatMac(*mac));
}

core::ItemAnswer itemOf(const core::UnitSettings &settings, SettingItem item)
{
    // Settings hold just a bool, so the byte is made to fit it, 01 for true and 00 for false;
    // appendValueText() then adds no byte to the word.
    const auto flag = [item](bool on) { return core::ItemAnswer{item, on, on ? FLAG_ON_BYTE : FLAG_OFF_BYTE}; };
    switch (item) {
    case SettingItem::Dhcp: return flag(settings.dhcp);
    case SettingItem::Ntp: return flag(settings.ntp);
    case SettingItem::HostName: return {item, settings.hostName};
    case SettingItem::Gateway: return {item, settings.gateway};
    case SettingItem::Netmask: return {item, settings.netmask};
    case SettingItem::Ip: return {item, settings.ip};
    case SettingItem::Mac: return {item, settings.mac};
    case SettingItem::NtpServer: return {item, settings.ntpServer};
    }
    // Reached only by an item without a case above. As the switch has no default, a compiler can
    // warn when a new enumerator is left out.
    return {};
}

} // namespace ctl
