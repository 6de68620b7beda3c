/*
 * Gives row outcomes their fixed names, joins them with the detail, and tells which count as
 * success.
 */
#include "core/apply/RowResult.h"

namespace core {

std::string_view outcomeName(RowOutcome outcome)
{
    switch (outcome) {
    case RowOutcome::Pending: return "pending";
    case RowOutcome::Unchanged: return "unchanged";
    case RowOutcome::Applied: return "applied";
    case RowOutcome::NotFound: return "not-found";
    case RowOutcome::Refused: return "refused";
    case RowOutcome::Moved: return "moved";
    case RowOutcome::NotSent: return "not-sent";
    case RowOutcome::Differs: return "differs";
    case RowOutcome::Collateral: return "collateral";
    case RowOutcome::SentNotVerified: return "sent-not-verified";
    }
    // Reached only for a value outside the enumerators, which yields an empty name.
    return {};
}

std::string RowResult::text() const
{
    std::string text(outcomeName(outcome));
    if (!detail.empty())
        text += ": " + detail;
    return text;
}

bool endedAsAsked(RowOutcome outcome)
{
    return outcome == RowOutcome::Applied || outcome == RowOutcome::Unchanged;
}

} // namespace core
