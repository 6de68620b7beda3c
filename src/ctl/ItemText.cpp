/*
 * Gives one setting's value as terminal text or as a JSON value, and makes an answer out of held
 * settings so that wanted values print through the same functions as read ones. Flags are the
 * special case, since they carry a raw byte beside their value.
 */
#include "ctl/ItemText.h"

#include "core/settings/ValueText.h"
#include "core/text/TerminalText.h"
#include "ctl/TextEncoding.h"

namespace ctl {
namespace {

constexpr std::uint8_t FLAG_ON_BYTE = 0x01;
constexpr std::uint8_t FLAG_OFF_BYTE = 0x00;

} // namespace

void appendValueText(std::string &out, const core::ItemAnswer &answer)
{
    core::appendTerminalLatin1(out, core::quotedValueText(answer.value));
    if (std::holds_alternative<bool>(answer.value) && answer.flagByte != FLAG_ON_BYTE
        && answer.flagByte != FLAG_OFF_BYTE) {
        out += " (byte ";
        appendHexByte(out, answer.flagByte);
        out += ')';
    }
}

void writeValueJson(JsonWriter &json, const core::ItemAnswer &answer)
{
    if (const bool *on = std::get_if<bool>(&answer.value))
        json.beginObject().key("on").boolean(*on).key("raw").number(answer.flagByte).endObject();
    else
        json.string(core::valueText(answer.value));
}

core::ItemAnswer itemOf(const core::UnitSettings &settings, SettingItem item)
{
    const core::SettingValue value = core::heldValue(settings, item);
    const bool *on = std::get_if<bool>(&value);
    // A flag gets a plain 01 or 00, so no byte note is printed for it. Other values get 00, which
    // the functions above ignore.
    return {item, value, on && *on ? FLAG_ON_BYTE : FLAG_OFF_BYTE};
}

} // namespace ctl
