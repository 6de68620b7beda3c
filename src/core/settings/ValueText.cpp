/*
 * Turns a setting value of any kind into text by testing which alternative the variant holds. The
 * quoted forms build on valueText.
 */
#include "core/settings/ValueText.h"

#include "core/text/Utf8.h"

namespace core {

Text8 valueText(const SettingValue &value)
{
    if (const bool *on = std::get_if<bool>(&value))
        return *on ? "on" : "off";
    if (const Text8 *name = std::get_if<Text8>(&value))
        return *name;
    if (const Octets *address = std::get_if<Octets>(&value))
        return dottedText(*address);
    return formatMac(std::get<MacAddress>(value));
}

Text8 quotedValueText(const SettingValue &value)
{
    // Quotes make an empty host name visible, as "".
    if (std::holds_alternative<Text8>(value))
        return '"' + valueText(value) + '"';
    return valueText(value);
}

std::string quotedValueUtf8(const SettingValue &value)
{
    std::string utf8;
    // A Latin-1 byte equals its code point. Without the cast, 0xE9 would turn negative where char
    // is signed, instead of giving U+00E9.
    for (const char character : quotedValueText(value))
        appendUtf8CodePoint(utf8, static_cast<unsigned char>(character));
    return utf8;
}

} // namespace core
