#pragma once
// The columns a plan's header may name: the MAC's, which keys each row, and
// those of the items a unit can be given, by their keys. Names match without
// regard to case and surrounding blanks. The columns of an inventory file
// that are not settings are known and passed over, so that an inventory file
// is a plan.

#include "core/settings/SettingTable.h"

#include <QString>

#include <optional>
#include <string_view>

namespace core {

struct PlanColumn {
    std::optional<SettingItem> item; // none: passed over
};

// The column a header cell names, if a plan knows it.
std::optional<PlanColumn> planColumnNamed(const QString &headerCell);

// The known name that an unknown one is a slip of the keyboard away from
// ("hostnmae", "ntp server"), if one is: such a column is more likely a
// setting mistyped than a column of the user's own.
std::optional<std::string_view> nearMissOf(const QString &headerCell);

} // namespace core
