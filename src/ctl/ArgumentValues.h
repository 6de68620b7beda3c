#pragma once
// Strict readers of the values on pellar-ctl's command line. Each throws
// UsageError with a message that names the option and the value.

#include "core/message/Ipv4.h"
#include "core/message/UnitMessage.h"
#include "core/settings/SettingTable.h"

#include <chrono>
#include <string>
#include <string_view>

namespace ctl {

// An argument as a complaint about it quotes it: in quotes, its control
// and invisible characters as escapes, so that what was refused shows what
// made it so.
std::string quotedArgument(std::string_view text);

// The longest --wait or --timeout: a day, far past any use, and short enough
// to count in milliseconds.
inline constexpr double LONGEST_WAIT_SECONDS = 24 * 60 * 60;

// "on" or "off".
bool onOffValue(std::string_view option, std::string_view text);
// Four decimal numbers 0 to 255 joined by points, without leading zeros
// (which some programs read as octal), nothing else.
core::Octets dottedValue(std::string_view option, std::string_view text);
// At most HOST_NAME_TYPING_LIMIT characters, each one of Latin-1 and none a
// control character (C0, DEL, C1), read from the locale's encoding; returned
// as the Latin-1 bytes a unit is sent.
core::Text8 hostNameValue(std::string_view option, std::string_view text);
// The value of a setting's option, read as its item's kind wants it: one of
// the three above.
core::SettingValue settingValue(core::SettingItem item, std::string_view option, std::string_view text);
// A number of seconds, fractions allowed, from 0 to LONGEST_WAIT_SECONDS.
std::chrono::milliseconds secondsValue(std::string_view option, std::string_view text);

// A unit's ADDRESS: a dotted address, or a host name for the resolver. A
// number the resolver would read its own way (10.1, 0x7f.1, 2130706433,
// 010.0.0.1) and other text of digits and points alone that is no dotted
// address (300.1.1.1) are refused here, before the lookup; so are blanks
// around it and text that no host name can be.
void checkUnitAddress(std::string_view text);

} // namespace ctl
