#pragma once
// How `doctor` shows the checks on an empty discovery: for people, each
// line made safe for a terminal (interface and zone names come from
// outside), and in JSON.

#include "core/diagnosis/Finding.h"
#include "ctl/JsonWriter.h"

#include <string>
#include <vector>

namespace ctl {

// The checks' lines, then "Verdict: ..." when WITH_VERDICT.
std::string findingsText(const std::vector<core::CheckReport> &reports, bool withVerdict);

// "checks": [...], then "verdict": {...} or null, as members of the open object.
void writeFindingsJson(JsonWriter &json, const std::vector<core::CheckReport> &reports, bool withVerdict);

} // namespace ctl
