#include "ctl/ArgumentValues.h"

#include "core/settings/SettingTable.h"
#include "core/settings/SettingValues.h"
#include "core/text/TerminalText.h"
#include "ctl/CommandLine.h"

#include <QString>

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>

namespace ctl {
namespace {

bool isHostNameCharacter(char character)
{
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')
           || (character >= '0' && character <= '9') || character == '-' || character == '.' || character == '_';
}

bool isBlank(char character)
{
    return character == ' ' || (character >= '\t' && character <= '\r');
}

// What the resolver makes of a number it reads its own way (0x7f.1,
// 2130706433, 010.0.0.1 as 8.0.0.1), as dotted text; nothing when the text
// is no number to it.
std::optional<std::string> resolverNumber(std::string_view text)
{
    in_addr address{};
    // inet_aton stops at a blank, where the resolver wants the text whole.
    if (std::any_of(text.begin(), text.end(), [](char character) { return isBlank(character) || character == '\0'; })
        || ::inet_aton(std::string(text).c_str(), &address) == 0)
        return std::nullopt;
    return core::Ipv4Address::fromNetworkOrder(address.s_addr).text();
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
