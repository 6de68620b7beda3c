#pragma once
// The one sentence an empty discovery ends with: the most likely cause among
// every check's findings, with its fix.

#include "core/diagnosis/Finding.h"

#include <optional>
#include <string>
#include <vector>

namespace core {

// The finding a verdict names: the surest, and among equally sure ones the
// cause that comes first; nothing when no check found anything.
std::optional<Finding> likeliestFinding(const std::vector<CheckReport> &reports);

// "Most likely: ... Fix: ..." or, without a finding, what is left to try.
std::string verdictText(const std::vector<CheckReport> &reports);

} // namespace core
