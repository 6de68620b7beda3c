#pragma once
// What `set` did, for people and for JSON.

#include "ctl/CommandLine.h"
#include "ctl/Verification.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ctl {

struct SetReport {
    core::Ipv4Address address;
    unsigned heardOn = 0;
    Reading before;
    std::vector<core::SettingItem> unanswered; // settable items the first reading lacked
    SettingChanges changes;
    std::optional<core::UnitSettings> sent; // nothing when refused
    std::size_t messagesSent = 0;           // of the seven, before the sending stopped
    std::optional<core::Ipv4Address> verifiedAt; // where the reading after it went
    Verification verification;
};

// How `set` ended, as scripts branch on it.
enum class SetOutcome { NothingSent, Verified, Differs, SentNotVerified, SentUnchecked };
SetOutcome outcomeOf(const SetReport &report);
std::string_view outcomeKey(SetOutcome outcome); // "sent-not-verified", ...

std::string setReportText(const SetReport &report);
// One JSON document, with a line break.
std::string setReportJson(const SetReport &report);

} // namespace ctl
