#pragma once
// One simulated unit: what it is, what it stores, how it answers a query and
// how it takes a setting.

#include "UnitCodec.h"

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>

namespace unitsim {

struct UnitSettings {
    bool dhcp = false;
    bool ntp = true;
    Text8 hostName;
    Octets ip{};
    Octets netmask{};
    Octets gateway{};
    Octets ntpServer{};
};

struct SimUnit {
    std::size_t number = 0; // 1-based, as --silent counts
    Text8 name;
    Octets address{}; // where it listens and answers from; a new IP setting leaves it
    MacBytes mac{};
    bool silent = false;
    // Behaviours for trying what a tool does with a unit that misbehaves;
    // none of them is on unless asked for.
    bool ignoresSettings = false;           // takes no setting at all
    bool movesToNewIp = false;              // listens and answers at a new IP once given one
    std::set<std::uint8_t> unansweredItems; // item codes whose queries it leaves unanswered
    UnitSettings settings;
};

// 02-00 and the address's four octets: locally administered, so it can never
// clash with a real card.
MacBytes defaultMac(const Octets &address);

// A unit with the documented start values (see --help).
SimUnit makeUnit(std::size_t number, Text8 name, const Octets &address, bool silent);

// What changed when a setting was taken, as the output shows it.
struct SettingChange {
    std::string item;
    std::string before;
    std::string after;
};

bool isSettingCode(std::uint8_t code);

// The unit's answer to a query for item itemCode; nothing for an item it does not have.
std::optional<Bytes> answerQuery(const SimUnit &unit, std::uint8_t itemCode);

Bytes discoveryAnswer(const SimUnit &unit);

// Takes the setting that the datagram carries; the code must pass isSettingCode().
SettingChange applySetting(SimUnit &unit, std::span<const std::uint8_t> datagram);

std::string unitLabel(const SimUnit &unit);    // UNIT-1 127.0.0.2
std::string settingsText(const SimUnit &unit); // DHCP off  NTP on  HOSTNAME "unit1"  ...

} // namespace unitsim
