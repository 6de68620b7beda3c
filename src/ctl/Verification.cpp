/*
 * Judges a reading made after a setting against the values asked for, and builds the results for
 * checks that were skipped or failed. Only a judged reading is stored in the result; the other two
 * carry a reason instead.
 */
#include "ctl/Verification.h"

#include "ctl/ItemText.h"

namespace ctl {

// The MAC is not among the items compared, so a reading that lacks only the MAC still passes.
Verification verifyReading(const Reading &reading, const core::UnitSettings &asked)
{
    Verification verification;
    verification.reading = reading;
    for (const SettingItem item : SETTABLE_ITEMS) {
        const auto &answer = reading.answer(item);
        if (!answer)
            verification.unanswered.push_back(item);
        else if (answer->value != itemOf(asked, item).value)
            verification.differing.push_back(item);
    }
    // With the netmask different and the gateway silent the status is Differs, but both lists stay
    // filled for the report.
    verification.status = !verification.differing.empty()    ? VerificationStatus::Differs
                          : !verification.unanswered.empty() ? VerificationStatus::Unanswered
                                                             : VerificationStatus::Passed;
    return verification;
}

Verification skippedVerification(std::string reason)
{
    // The status is left at its default, Skipped; changing that default would change this result.
    Verification verification;
    verification.reason = std::move(reason);
    return verification;
}

Verification failedVerification(std::string reason)
{
    Verification verification;
    verification.status = VerificationStatus::Failed;
    verification.reason = std::move(reason);
    return verification;
}

std::string_view statusKey(VerificationStatus status)
{
    switch (status) {
    case VerificationStatus::Passed: return "passed";
    case VerificationStatus::Differs: return "differs";
    case VerificationStatus::Unanswered: return "unanswered";
    case VerificationStatus::Skipped: return "skipped";
    case VerificationStatus::Failed: return "failed";
    }
    return {};
}

} // namespace ctl
