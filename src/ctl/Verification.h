#pragma once
// What a reading after a setting says about it: each settable item either
// reads as asked, reads otherwise, or did not answer. A check that was not
// made is skipped on purpose, or failed when a socket error stopped it.

#include "ctl/UnitReader.h"

#include <optional>
#include <string>
#include <vector>

namespace ctl {

enum class VerificationStatus { Passed, Differs, Unanswered, Skipped, Failed };

struct Verification {
    VerificationStatus status = VerificationStatus::Skipped;
    std::string reason;             // when skipped or failed
    std::optional<Reading> reading; // when read
    std::vector<core::SettingItem> differing;
    std::vector<core::SettingItem> unanswered;
};

// Differences win over missing answers: a unit that answered otherwise has
// surely not taken the setting.
Verification verifyReading(const Reading &reading, const core::UnitSettings &asked);
Verification skippedVerification(std::string reason);
Verification failedVerification(std::string reason);

std::string_view statusKey(VerificationStatus status); // "passed", "differs", ...

} // namespace ctl
