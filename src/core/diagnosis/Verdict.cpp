/*
 * Picks one finding out of all the reports and words it as the closing sentence, hedged when the
 * finding is only Possible.
 */
#include "core/diagnosis/Verdict.h"

#include <tuple>

namespace core {

std::string_view certaintyText(Certainty certainty)
{
    switch (certainty) {
    case Certainty::Measured: return "measured";
    case Certainty::Likely: return "likely";
    case Certainty::Possible: return "possible";
    }
    return "possible";
}

std::optional<Finding> likeliestFinding(const std::vector<CheckReport> &reports)
{
    std::optional<Finding> best;
    // The tuples compare certainty first and cause second, by enumerator value, so reordering
    // either enum changes the verdict. The strict comparison keeps the earlier finding on a full
    // tie.
    for (const CheckReport &report : reports)
        for (const Finding &finding : report.findings)
            if (!best || std::tuple(finding.certainty, finding.cause) < std::tuple(best->certainty, best->cause))
                best = finding;
    return best;
}

std::string verdictText(const std::vector<CheckReport> &reports)
{
    const std::optional<Finding> best = likeliestFinding(reports);
    if (!best)
        return "No cause found on this computer: check that the units are powered and on the same cable or switch "
               "as one of the interfaces above.";
    return (best->certainty == Certainty::Possible ? "Possibly: " : "Most likely: ") + best->text
           + " Fix: " + best->fix;
}

} // namespace core
