#pragma once
// What became of one row of a plan. The outcome's name is what a results
// file writes in its `result` column, followed by the detail after ": ".

#include <string>
#include <string_view>

namespace core {

enum class RowOutcome {
    Pending,         // still to be applied
    Unchanged,       // the unit holds what the row asks
    Applied,         // sent and read back as sent
    NotFound,        // no unit of the inventory has the row's MAC
    Refused,         // nothing sent: the detail says why
    Moved,           // read again before its settings, its MAC was no longer at its address
    NotSent,         // the run stopped or was cancelled before this row
    Differs,         // sent; the read-back holds other values
    Collateral,      // changed by settings meant for another unit
    SentNotVerified, // sent; what the unit holds now is not known
};

struct RowResult {
    RowOutcome outcome = RowOutcome::Pending;
    std::string detail; // UTF-8, unescaped

    // "applied", "refused: 2 units answer at ...".
    std::string text() const;
};

std::string_view outcomeName(RowOutcome outcome);

// Whether the row ended as asked: applied or unchanged.
bool endedAsAsked(RowOutcome outcome);

} // namespace core
