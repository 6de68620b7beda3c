#pragma once
// How the values of a unit's settings read on pellar-ctl's output; the
// items' names are the core's, shared with the units window.

#include "core/settings/SettingTable.h"
#include "ctl/JsonWriter.h"

#include <array>
#include <string>
#include <string_view>

namespace ctl {

using core::SettingItem;

using core::itemKey;
using core::itemLabel;
using core::SETTABLE_ITEMS;
using core::SHOWN_ITEMS;

// The value's quoted text (core/settings/ValueText.h) with a terminal's
// escapes, and a flag's byte when it is neither 01 nor 00: on (byte 31).
void appendValueText(std::string &out, const core::ItemAnswer &answer);
// A flag as {"on": true, "raw": 1}, any other value as its text in a string.
void writeValueJson(JsonWriter &json, const core::ItemAnswer &answer);

// The item as these settings hold it, as a unit would answer it.
core::ItemAnswer itemOf(const core::UnitSettings &settings, SettingItem item);

} // namespace ctl
