#include "ctl/ArgumentValues.h"

#include "core/session/UnitSettings.h"
#include "ctl/CommandLine.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ctl {
namespace {

std::string quoted(std::string_view text)
{
    return '"' + std::string(text) + '"';
}

bool isHostNameCharacter(char character)
{
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')
           || (character >= '0' && character <= '9') || character == '-' || character == '.' || character == '_';
}

} // namespace

bool onOffValue(std::string_view option, std::string_view text)
{
    if (text == "on")
        return true;
    if (text == "off")
        return false;
    throw UsageError(std::string(option) + " wants on or off, not " + quoted(text));
}

core::Octets dottedValue(std::string_view option, std::string_view text)
{
    if (const auto octets = core::parseDotted(text))
        return *octets;
    throw UsageError(std::string(option) + " wants a dotted IPv4 address such as 192.168.1.20, not " + quoted(text));
}

core::Text8 hostNameValue(std::string_view option, std::string_view text)
{
    const QString name = QString::fromLocal8Bit(text.data(), qsizetype(text.size()));
    const bool latin1
        = std::all_of(name.begin(), name.end(), [](QChar character) { return character.unicode() <= 0xFF; });
    if (!latin1)
        throw UsageError(std::string(option) + " takes only characters of Latin-1 (ISO 8859-1), which " + quoted(text)
                         + " goes beyond");
    if (name.size() > core::HOST_NAME_TYPING_LIMIT)
        throw UsageError(std::string(option) + " takes at most " + std::to_string(core::HOST_NAME_TYPING_LIMIT)
                         + " characters, and " + quoted(text) + " has " + std::to_string(name.size()));
    return name.toLatin1().toStdString();
}

std::chrono::milliseconds secondsValue(std::string_view option, std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) || value < 0
        || value > LONGEST_WAIT_SECONDS)
        throw UsageError(std::string(option) + " wants a number of seconds from 0 to "
                         + std::to_string(int(LONGEST_WAIT_SECONDS)) + ", such as 0.5, not " + quoted(text));
    return std::chrono::ceil<std::chrono::milliseconds>(std::chrono::duration<double>(value));
}

void checkUnitAddress(std::string_view text)
{
    if (core::parseDotted(text))
        return;
    const bool digitsAndPoints = std::all_of(text.begin(), text.end(), [](char character) {
        return (character >= '0' && character <= '9') || character == core::OCTET_SEPARATOR;
    });
    if (text.empty() || digitsAndPoints)
        throw UsageError(quoted(text)
                         + " is no IPv4 address: four numbers 0 to 255 joined by points, such as 10.0.1.5");
    if (!std::all_of(text.begin(), text.end(), isHostNameCharacter) || text.front() == '-')
        throw UsageError(quoted(text) + " is neither a dotted IPv4 address nor a host name");
}

} // namespace ctl
