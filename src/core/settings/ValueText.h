#pragma once
// A setting's value as text, written one way for every output. The text is
// the value's own characters, neither escaped nor guarded: each output makes
// it safe its own way (a terminal's escapes, a spreadsheet's guard, a JSON
// string) and types it where it can (a flag in JSON).

#include "core/message/UnitMessage.h"
#include "core/settings/SettingTable.h"

#include <string>

namespace core {

// on or off, the host name as the unit holds it, an address dotted, the MAC
// as AB-CD-EF-01-02-03. Latin-1: only a host name goes beyond ASCII.
Text8 valueText(const SettingValue &value);

// The same as a sentence quotes it: the host name in double quotes, so that
// an empty one, or one with blanks, still reads as a name.
Text8 quotedValueText(const SettingValue &value);

// The quoted form in UTF-8, the encoding of the core's sentences ("hostname
// "unit3" -> "cam-north"").
std::string quotedValueUtf8(const SettingValue &value);

} // namespace core
