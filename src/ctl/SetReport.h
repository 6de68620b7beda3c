#pragma once
// What `set` did, for people and for JSON.

#include "ctl/CommandLine.h"
#include "ctl/Verification.h"

#include <optional>
#include <string>
#include <vector>

namespace ctl {

struct SetReport {
    core::Ipv4Address address;
    unsigned heardOn = 0;
    Reading before;
    std::vector<core::SettingItem> unanswered; // settable items the first reading lacked
    SettingChanges changes;
    std::optional<core::UnitSettings> sent; // nothing when refused
    core::Ipv4Address verifiedAt;
    Verification verification;
};

std::string setReportText(const SetReport &report);
// One JSON document, with a line break.
std::string setReportJson(const SetReport &report);

} // namespace ctl
