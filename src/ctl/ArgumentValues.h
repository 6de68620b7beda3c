#pragma once
// Strict readers of the values on pellar-ctl's command line. Each throws
// UsageError with a message that names the option and the value.

#include "core/message/Ipv4.h"
#include "core/message/UnitMessage.h"

#include <chrono>
#include <string_view>

namespace ctl {

// The longest --wait or --timeout: a day, far past any use, and short enough
// to count in milliseconds.
inline constexpr double LONGEST_WAIT_SECONDS = 24 * 60 * 60;

// "on" or "off".
bool onOffValue(std::string_view option, std::string_view text);
// Four decimal numbers 0 to 255 joined by points, nothing else.
core::Octets dottedValue(std::string_view option, std::string_view text);
// At most HOST_NAME_TYPING_LIMIT characters, each one of Latin-1, read from
// the locale's encoding; returned as the Latin-1 bytes a unit is sent.
core::Text8 hostNameValue(std::string_view option, std::string_view text);
// A number of seconds, fractions allowed, from 0 to LONGEST_WAIT_SECONDS.
std::chrono::milliseconds secondsValue(std::string_view option, std::string_view text);

// A unit's ADDRESS: a dotted address, or a host name for the resolver. Text
// of digits and points alone that is no dotted address (300.1.1.1, 10.1) is
// refused here, before the resolver could read it its own way; so is text
// that no host name can be.
void checkUnitAddress(std::string_view text);

} // namespace ctl
