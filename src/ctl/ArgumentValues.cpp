#include "ctl/ArgumentValues.h"

#include "core/settings/SettingTable.h"
#include "core/settings/SettingValues.h"
#include "core/text/TerminalText.h"
#include "ctl/CommandLine.h"

#include <QString>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace ctl {
namespace {

bool isHostNameCharacter(char character)
{
    // Plain ASCII ranges, so a byte from 0x80 up fails in any locale.
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')
           || (character >= '0' && character <= '9') || character == '-' || character == '.' || character == '_';
}

bool isBlank(char character)
{
    // The range from \t to \r is codes 9 to 13: tab, line feed, vertical tab, form feed and
    // carriage return.
    return character == ' ' || (character >= '\t' && character <= '\r');
}

// One part of such a number, as C reads a literal: 0x hexadecimal, a leading
// 0 octal, decimal otherwise; nothing past 32 bits. Moves AT past its digits.
std::optional<std::uint64_t> resolverPart(std::string_view text, std::size_t &at)
{
    if (at >= text.size() || text[at] < '0' || text[at] > '9')
        return std::nullopt;
    unsigned base = 10;
    if (text[at] == '0') {
        base = 8;
        // "0x" without a hexadecimal digit after it is an octal 0 and an x.
        if (at + 2 < text.size() && (text[at + 1] == 'x' || text[at + 1] == 'X')
            && std::isxdigit(static_cast<unsigned char>(text[at + 2]))) {
            base = 16;
            at += 2;
        }
    }
    constexpr std::uint64_t LARGEST = 0xffffffffu;
    std::uint64_t value = 0;
    for (; at < text.size(); ++at) {
        const char character = text[at];
        unsigned digit = 0;
        if (character >= '0' && character <= '9')
            digit = unsigned(character - '0');
        else if (base == 16 && std::isxdigit(static_cast<unsigned char>(character)))
            digit = unsigned(std::tolower(static_cast<unsigned char>(character)) - 'a' + 10);
        else
            break;
        if (digit >= base)
            return std::nullopt;
        value = value * base + digit;
        if (value > LARGEST)
            return std::nullopt;
    }
    return value;
}

// What the resolver makes of a number it reads its own way (0x7f.1,
// 2130706433, 010.0.0.1 as 8.0.0.1), as dotted text; nothing when the text
// is no number to it. As inet_aton and Windows' inet_addr read it: one to
// four parts, each but the last one octet, the last filling the octets left
// (in a.b.c, c is 16 bits).
std::optional<std::string> resolverNumber(std::string_view text)
{
    if (std::any_of(text.begin(), text.end(), [](char character) { return isBlank(character) || character == '\0'; }))
        return std::nullopt;
    constexpr std::size_t OCTET_BITS = 8;
    std::uint32_t address = 0;
    std::size_t at = 0;
    for (std::size_t part = 0;; ++part) {
        const std::optional<std::uint64_t> value = resolverPart(text, at);
        if (!value)
            return std::nullopt;
        if (at == text.size()) {
            if (*value >> (OCTET_BITS * (core::OCTET_COUNT - part)) != 0)
                return std::nullopt;
            address |= std::uint32_t(*value);
            break;
        }
        if (text[at] != core::OCTET_SEPARATOR || part + 1 == core::OCTET_COUNT || *value > 0xff)
            return std::nullopt;
        address |= std::uint32_t(*value) << (OCTET_BITS * (core::OCTET_COUNT - 1 - part));
        ++at;
    }
    return core::Ipv4Address::fromNumber(address).text();
}

} // namespace

std::string quotedArgument(std::string_view text)
{
    return '"' + core::terminalUtf8(text) + '"';
}

bool onOffValue(std::string_view option, std::string_view text)
{
    if (const auto on = core::onOffText(text))
        return *on;
    throw UsageError(std::string(option) + " wants on or off, not " + quotedArgument(text));
}

core::Octets dottedValue(std::string_view option, std::string_view text)
{
    if (const auto octets = core::strictDotted(text))
        return *octets;
    const std::optional<std::string> elsewhere = resolverNumber(text);
    throw UsageError(std::string(option) + " wants a dotted IPv4 address such as 192.168.1.20, not "
                     + quotedArgument(text)
                     + (elsewhere ? ", which other programs read as " + *elsewhere : std::string()));
}

core::Text8 hostNameValue(std::string_view option, std::string_view text)
{
    const QString name = QString::fromLocal8Bit(text.data(), qsizetype(text.size()));
    const core::HostNameCheck check = core::checkHostName(name);
    switch (check.fault) {
    case core::HostNameFault::None: break;
    case core::HostNameFault::ControlCharacter: {
        char code[sizeof "U+0000"];
        std::snprintf(code, sizeof code, "U+%04X", unsigned(check.character));
        throw UsageError(std::string(option) + " takes no control characters, and " + quotedArgument(text) + " has "
                         + code + " at character " + std::to_string(check.position + 1));
    }
    case core::HostNameFault::BeyondLatin1:
        throw UsageError(std::string(option) + " takes only characters of Latin-1 (ISO 8859-1), which "
                         + quotedArgument(text) + " goes beyond");
    case core::HostNameFault::TooLong:
        throw UsageError(std::string(option) + " takes at most " + std::to_string(core::HOST_NAME_TYPING_LIMIT)
                         + " characters, and " + quotedArgument(text) + " has " + std::to_string(name.size()));
    }
    return name.toLatin1().toStdString();
}

core::SettingValue settingValue(core::SettingItem item, std::string_view option, std::string_view text)
{
    switch (core::kindOf(item)) {
    case core::SettingKind::Flag: return onOffValue(option, text);
    case core::SettingKind::HostName: return hostNameValue(option, text);
    case core::SettingKind::Address: return dottedValue(option, text);
    case core::SettingKind::Mac: break;
    }
    throw UsageError(std::string(option) + " sets nothing a unit can be given");
}

std::chrono::milliseconds secondsValue(std::string_view option, std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) || value < 0
        || value > LONGEST_WAIT_SECONDS)
        throw UsageError(std::string(option) + " wants a number of seconds from 0 to "
                         + std::to_string(int(LONGEST_WAIT_SECONDS)) + ", such as 0.5, not " + quotedArgument(text));
    return std::chrono::ceil<std::chrono::milliseconds>(std::chrono::duration<double>(value));
}

void checkUnitAddress(std::string_view text)
{
    if (core::strictDotted(text))
        return;
    if (!text.empty() && (isBlank(text.front()) || isBlank(text.back())))
        throw UsageError(quotedArgument(text) + " has blanks around it; give the ADDRESS alone");
    if (const std::optional<std::string> number = resolverNumber(text))
        throw UsageError(quotedArgument(text) + " is no dotted IPv4 address, though the resolver would read it as "
                         + *number + ": write the four numbers in decimal, without leading zeros");
    const bool digitsAndPoints = std::all_of(text.begin(), text.end(), [](char character) {
        return (character >= '0' && character <= '9') || character == core::OCTET_SEPARATOR;
    });
    if (text.empty() || digitsAndPoints)
        throw UsageError(quotedArgument(text)
                         + " is no IPv4 address: four numbers 0 to 255 joined by points, such as 10.0.1.5");
    if (!std::all_of(text.begin(), text.end(), isHostNameCharacter) || text.front() == '-')
        throw UsageError(quotedArgument(text) + " is neither a dotted IPv4 address nor a host name");
}

} // namespace ctl
