/*
 * Shows the check reports as lines for people or as JSON members, leaving the wording, the choice
 * of the likeliest finding and the verdict to core. Both forms take `withVerdict` from the caller,
 * which knows whether anything failed.
 */
#include "ctl/DoctorFindings.h"

#include "core/diagnosis/DiscoveryDiagnosis.h"
#include "core/diagnosis/Verdict.h"
#include "core/text/TerminalText.h"

#include <optional>

namespace ctl {
namespace {

// These words are JSON values that a script may compare, so a new cause needs a word of its own
// here; without one it comes out as "unknown".
std::string_view causeName(core::Cause cause)
{
    switch (cause) {
    case core::Cause::PortHeld: return "port_held";
    case core::Cause::NoBroadcastInterface: return "no_broadcast_interface";
    case core::Cause::ReversePathFilter: return "reverse_path_filter";
    case core::Cause::Firewall: return "firewall";
    case core::Cause::VpnRoute: return "vpn_route";
    }
    return "unknown";
}

void writeFinding(JsonWriter &json, const core::Finding &finding)
{
    json.beginObject();
    json.key("cause").string(causeName(finding.cause));
    json.key("certainty").string(core::certaintyText(finding.certainty));
    json.key("text").utf8String(finding.text);
    json.key("fix").utf8String(finding.fix);
    json.endObject();
}

} // namespace

std::string findingsText(const std::vector<core::CheckReport> &reports, bool withVerdict)
{
    std::vector<std::string> lines = core::diagnosisLines(reports);
    // The verdict is the last line of diagnosisLines() and takes exactly one. The list must not be
    // empty, as pop_back() needs an element.
    if (!withVerdict)
        lines.pop_back();
    std::string text;
    for (const std::string &line : lines) {
        // Escaped line by line, so the only line breaks in the result are the ones added here.
        core::appendTerminalUtf8(text, line);
        text += '\n';
    }
    return text;
}

void writeFindingsJson(JsonWriter &json, const std::vector<core::CheckReport> &reports, bool withVerdict)
{
    json.key("checks").beginArray();
    for (const core::CheckReport &report : reports) {
        json.beginObject().key("title").utf8String(report.title);
        json.key("notes").beginArray();
        for (const std::string &note : report.notes)
            json.utf8String(note);
        json.endArray().key("findings").beginArray();
        for (const core::Finding &finding : report.findings)
            writeFinding(json, finding);
        json.endArray().endObject();
    }
    json.endArray();
    const std::optional<core::Finding> best = core::likeliestFinding(reports);
    json.key("verdict");
    // The key is written either way, so a reader finds "verdict" with null rather than missing.
    if (!withVerdict) {
        json.null();
        return;
    }
    json.beginObject().key("text").utf8String(core::verdictText(reports));
    json.key("finding");
    // A verdict can stand without a finding behind it; its text is then written with a null
    // finding.
    if (best)
        writeFinding(json, *best);
    else
        json.null();
    json.endObject();
}

} // namespace ctl
