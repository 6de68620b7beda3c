/*
 * Holds what one unit knows and how that turns into bytes and text. makeUnit() fills the start
 * values; after that applySetting() is what changes the stored settings, and answerQuery() and
 * discoveryAnswer() build messages from them without changing anything. Reading and writing go
 * through the same two code-to-field mappings, so a query returns the field that the setting of
 * the same code wrote. Whether a unit is silent, ignores settings or leaves an item unanswered is
 * not enforced here: the caller must check those fields before it calls.
 */
#include "SimUnit.h"

#include "MessageText.h"

#include <algorithm>

namespace unitsim {

using namespace core;

namespace {

inline constexpr Octets DEFAULT_NETMASK{255, 0, 0, 0};
inline constexpr Octets DEFAULT_GATEWAY{127, 0, 0, 1};
inline constexpr Octets DEFAULT_NTP_SERVER{127, 0, 0, 1};
inline constexpr std::uint8_t MAC_PREFIX[] = {0x02, 0x00};

// Templates so that one mapping of codes to fields serves the const reader too.
template<typename Settings> auto addressItem(Settings &settings, std::uint8_t code) -> decltype(&settings.gateway)
{
    // The result points into the caller's settings, so writing through it changes the unit. Null
    // means only that the code names no address, and callers then try the next kind of item.
    switch (code) {
    case MSG_GATEWAY: return &settings.gateway;
    case MSG_NETMASK: return &settings.netmask;
    case MSG_IP: return &settings.ip;
    case MSG_NTP_SERVER: return &settings.ntpServer;
    default: return nullptr;
    }
}

// The return type follows the constness of settings: a const unit yields a const bool pointer, so
// answerQuery() cannot write through it, while applySetting() can.
template<typename Settings> auto flagItem(Settings &settings, std::uint8_t code) -> decltype(&settings.dhcp)
{
    switch (code) {
    case MSG_DHCP: return &settings.dhcp;
    case MSG_NTP_ENABLE: return &settings.ntp;
    default: return nullptr;
    }
}

// Up to the first 00 or the end of the datagram, without a length limit: the
// unit keeps what it was sent, so an overlong name shows in the next answer.
Text8 sentHostName(std::span<const std::uint8_t> datagram)
{
    // subspan() needs an offset within the span, so a datagram that ends at or before the head
    // gets an empty payload, and with it an empty host name.
    const auto payload = datagram.size() > HEAD_SIZE ? datagram.subspan(HEAD_SIZE) : std::span<const std::uint8_t>{};
    const auto end = std::find(payload.begin(), payload.end(), std::uint8_t{0});
    return Text8(payload.begin(), end);
}

// "  (silent)", "  (ignores settings)", ...: only what was asked for, so a
// plain unit reads as it always has.
std::string behaviourText(const SimUnit &unit)
{
    std::string text;
    if (unit.silent)
        text += "  (silent)";
    if (unit.ignoresSettings)
        text += "  (ignores settings)";
    if (unit.movesToNewIp)
        text += "  (moves to a new IP)";
    for (const std::uint8_t item : unit.unansweredItems)
        text += "  (leaves " + codeName(item) + " unanswered)";
    return text;
}

} // namespace

MacBytes defaultMac(const Octets &address)
{
    return {MAC_PREFIX[0], MAC_PREFIX[1], address[0], address[1], address[2], address[3]};
}

SimUnit makeUnit(std::size_t number, Text8 name, const Octets &address, bool silent)
{
    SimUnit unit;
    unit.number = number;
    unit.name = std::move(name);
    unit.address = address;
    unit.mac = defaultMac(address);
    unit.silent = silent;
    unit.settings.hostName = "unit" + std::to_string(number);
    // The stored IP and the address the unit listens at start out equal but are separate fields: a
    // later IP setting changes this one, and UnitSet decides whether the address follows.
    unit.settings.ip = address;
    unit.settings.netmask = DEFAULT_NETMASK;
    unit.settings.gateway = DEFAULT_GATEWAY;
    unit.settings.ntpServer = DEFAULT_NTP_SERVER;
    return unit;
}

// Must list the same codes that applySetting() handles. One accepted here but unknown there would
// change nothing, yet would be reported as taken, with empty texts before and after.
bool isSettingCode(std::uint8_t code)
{
    switch (code) {
    case MSG_DHCP:
    case MSG_NTP_ENABLE:
    case MSG_HOSTNAME:
    case MSG_GATEWAY:
    case MSG_NETMASK:
    case MSG_IP:
    case MSG_NTP_SERVER: return true;
    default: return false;
    }
}

// itemCode is the plain item code, with the query offset already taken off. Which items exist
// depends on the code alone, never on the unit's state.
std::optional<Bytes> answerQuery(const SimUnit &unit, std::uint8_t itemCode)
{
    const UnitSettings &settings = unit.settings;
    if (const bool *flag = flagItem(settings, itemCode))
        return buildFlag(itemCode, *flag);
    if (const Octets *address = addressItem(settings, itemCode))
        return buildAddress(itemCode, *address);
    if (itemCode == MSG_HOSTNAME)
        return buildHostName(settings.hostName);
    if (itemCode == MSG_MAC)
        return buildMessage(MSG_MAC, unit.mac);
    return std::nullopt;
}

Bytes discoveryAnswer(const SimUnit &unit)
{
    const Bytes name(unit.name.begin(), unit.name.end());
    return buildMessage(MSG_DISCOVER, name);
}

SettingChange applySetting(SimUnit &unit, std::span<const std::uint8_t> datagram)
{
    const ReceiveBuffer buffer(datagram);
    const std::uint8_t code = buffer.code();
    SettingChange change{codeName(code), {}, {}};
    if (bool *flag = flagItem(unit.settings, code)) {
        // The old value is turned into text before the write, since the field is overwritten in
        // place and the change could not be shown afterwards.
        change.before = flagText(*flag);
        *flag = buffer.flag();
        change.after = flagText(*flag);
    } else if (Octets *address = addressItem(unit.settings, code)) {
        change.before = dottedText(*address);
        *address = buffer.address();
        change.after = dottedText(*address);
    } else if (code == MSG_HOSTNAME) {
        change.before = quotedText(unit.settings.hostName);
        unit.settings.hostName = sentHostName(datagram);
        change.after = quotedText(unit.settings.hostName);
    }
    return change;
}

std::string unitLabel(const SimUnit &unit)
{
    return escapedText(unit.name) + ' ' + dottedText(unit.address);
}

std::string settingsText(const SimUnit &unit)
{
    const UnitSettings &settings = unit.settings;
    return "DHCP " + flagText(settings.dhcp) + "  NTP " + flagText(settings.ntp) + "  HOSTNAME "
           + quotedText(settings.hostName) + "  IP " + dottedText(settings.ip) + "  NETMASK "
           + dottedText(settings.netmask) + "  GATEWAY " + dottedText(settings.gateway) + "  NTP SERVER "
           + dottedText(settings.ntpServer) + "  MAC " + formatMac(unit.mac) + behaviourText(unit);
}

} // namespace unitsim
