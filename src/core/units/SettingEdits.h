#pragma once
// One settable item's value as a person gives it, kept in a PlanRow: the
// units window keeps its edits there, so that what it changes reads exactly
// as a plan file's row does.

#include "core/plan/PlanReading.h"
#include "core/settings/SettingTable.h"

#include <QString>

#include <optional>
#include <variant>

namespace core {

// The row's value for item; empty when it keeps what the unit holds (and
// always for the MAC, which is no setting).
std::optional<SettingValue> plannedValue(const PlanRow &row, SettingItem item);

// What an answer said, as a value a person could give; empty without one,
// and for the MAC.
std::optional<SettingValue> answeredValue(const std::optional<ItemAnswer> &answer);

// The value's text (core/settings/ValueText.h), as the inventory writes it.
QString settingValueText(const SettingValue &value);

// A typed value under the rules the settings dialog keeps: on / off (or a
// flag), at most HOST_NAME_TYPING_LIMIT Latin-1 characters without control
// characters, or a strict dotted address. Empty when the text breaks them.
std::optional<SettingValue> typedSettingValue(SettingItem item, const QVariant &typed);

} // namespace core
