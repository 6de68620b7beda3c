#pragma once
// The interface a unit was heard on, in JSON. Interface names are bytes
// that are UTF-8 only by custom (anyone with the right may name one), so a
// name that is not valid UTF-8 is given with U+FFFD for the bad bytes and,
// beside it, with its bytes in hex: "interface_hex":"77 6C E4 6E 30".

#include "ctl/JsonWriter.h"

#include <string>
#include <string_view>

namespace ctl {

// The "interface" member and, when needed, "interface_hex"; the name as
// interfaceText() gives it, null when that is empty (not known).
void writeInterfaceJson(JsonWriter &json, std::string_view name);

// The same for any other name that is bytes (a file's path): the member
// `key` and, when the bytes are not UTF-8, `key`_hex beside it.
void writeByteNameJson(JsonWriter &json, std::string_view key, std::string_view name);

// The same members as text, for lines made without a writer (watch):
// "\"interface\":\"eth0\"".
std::string interfaceJsonMembers(std::string_view name);

} // namespace ctl
