#include "SimUnit.h"

#include "MessageText.h"


namespace unitsim {

namespace {

inline constexpr Octets DEFAULT_NETMASK{255, 0, 0, 0};
inline constexpr Octets DEFAULT_GATEWAY{127, 0, 0, 1};
inline constexpr Octets DEFAULT_NTP_SERVER{127, 0, 0, 1};
inline constexpr std::uint8_t MAC_PREFIX[] = {0x02, 0x00};

// Templates so that one mapping of codes to fields serves the const reader too.
template<typename Settings> auto addressItem(Settings &settings, std::uint8_t code) -> decltype(&settings.gateway)
{
    switch (code) {
    case CODE_GATEWAY: return &settings.gateway;
    case CODE_NETMASK: return &settings.netmask;
    case CODE_IP: return &settings.ip;
    case CODE_NTP_SERVER: return &settings.ntpServer;
    default: return nullptr;
    }
}

template<typename Settings> auto flagItem(Settings &settings, std::uint8_t code) -> decltype(&settings.dhcp)
{
    switch (code) {
    case CODE_DHCP: return &settings.dhcp;
    case CODE_NTP: return &settings.ntp;
    default: return nullptr;
    }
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

bool isSettingCode(std::uint8_t code)
{
    switch (code) {
    case CODE_DHCP:
    case CODE_NTP:
    case CODE_HOSTNAME:
    case CODE_GATEWAY:
    case CODE_NETMASK:
    case CODE_IP:
    case CODE_NTP_SERVER: return true;
    default: return false;
    }
}

std::optional<Bytes> answerQuery(const SimUnit &unit, std::uint8_t itemCode)
{
    const UnitSettings &settings = unit.settings;
    if (const bool *flag = flagItem(settings, itemCode))
        return encodeFlag(itemCode, *flag);
    if (const Octets *address = addressItem(settings, itemCode))
        return encodeAddress(itemCode, *address);
    if (itemCode == CODE_HOSTNAME)
        return encodeHostName(settings.hostName);
    if (itemCode == CODE_MAC)
        return encodeMac(unit.mac);
    return std::nullopt;
}

Bytes discoveryAnswer(const SimUnit &unit)
{
    return encodeDiscoveryAnswer(unit.name);
}

SettingChange applySetting(SimUnit &unit, std::span<const std::uint8_t> datagram)
{
    const MessageReader message(datagram);
    const std::uint8_t code = message.code();
    SettingChange change{codeName(code), {}, {}};
    if (bool *flag = flagItem(unit.settings, code)) {
        change.before = flagText(*flag);
        *flag = message.flag();
        change.after = flagText(*flag);
    } else if (Octets *address = addressItem(unit.settings, code)) {
        change.before = dottedText(*address);
        *address = message.address();
        change.after = dottedText(*address);
    } else if (code == CODE_HOSTNAME) {
        // The unit keeps what it was sent, however long, so an overlong name
        // shows in the next answer.
        change.before = quotedText(unit.settings.hostName);
        unit.settings.hostName = message.name();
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
           + dottedText(settings.ntpServer) + "  MAC " + macText(unit.mac) + behaviourText(unit);
}

} // namespace unitsim
