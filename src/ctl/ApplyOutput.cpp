/*
 * Turns an apply run into text for people, cells for the results file and JSON documents. The
 * functions keep no state: they read through the ApplyRun they are given, so the same row yields
 * other text before and after it is sent. A row number is an index into run.plan->rows; from there
 * planRow leads to the plan's line and MAC, and unit to the inventory. resultCell serves both the
 * results file and the JSON, which splits its text into result and detail.
 */
#include "ctl/ApplyOutput.h"

#include "core/settings/SettingTable.h"
#include "core/settings/ValueText.h"
#include "core/text/TerminalText.h"
#include "ctl/InterfaceJson.h"
#include "ctl/InventoryTaking.h"
#include "ctl/JsonWriter.h"
#include "ctl/UnitAddress.h"

namespace ctl {
namespace {

using core::RowOutcome;

// Stands in for the outcome's own name wherever a dry run speaks of a row it would send. It also
// reaches the JSON and the results file, so programs may depend on the spelling.
constexpr std::string_view WOULD_APPLY = "would-apply";
constexpr std::string_view CHANGES_INDENT = "    ";

const core::PlannedUnit &plannedRow(const ApplyRun &run, std::size_t row)
{
    return run.plan->rows[row];
}

// Null when the plan row has no unit in the inventory, so callers test it before use. Otherwise it
// points into the inventory and is good as long as that is not changed.
const core::FleetUnit *unitOf(const ApplyRun &run, const core::PlannedUnit &planned)
{
    return planned.unit ? &(*run.inventory)[*planned.unit] : nullptr;
}

// Taken from the plan and not from the unit, so a row whose unit was not found still has a MAC to
// show.
std::string macOf(const ApplyRun &run, const core::PlannedUnit &planned)
{
    return core::formatMac(run.reading->rows[planned.planRow].mac);
}

// Whether the row's changes are worth a line of their own: they were, or
// would be, sent.
bool showsChanges(const ApplyRun &run, const core::PlannedUnit &planned)
{
    if (planned.changes.empty())
        return false;
    // A dry run goes by what is due, a real run by what went out: a row with changes that was held
    // back shows none.
    return run.dryRun ? planned.toApply() : planned.sent;
}

void writePlacesJson(JsonWriter &json, const std::vector<core::UnitPlace> &places, const ApplyRun &run)
{
    json.beginArray();
    for (const core::UnitPlace &place : places) {
        json.beginObject().key("address").string(place.address.text());
        writeInterfaceJson(json, interfaceText(place.interfaceIndex));
        json.key("units").number(std::int64_t(place.answers)).key("beside").beginArray();
        for (const std::size_t unit : place.beside) {
            // beside holds indexes into the inventory. A unit that gave no MAC is named by its
            // address instead.
            const auto mac = (*run.inventory)[unit].mac();
            mac ? json.string(core::formatMac(*mac)) : json.string((*run.inventory)[unit].address.text());
        }
        json.endArray().endObject();
    }
    json.endArray();
}

void writeSettingJson(JsonWriter &json, const core::UnitSettings &settings, core::SettingItem item)
{
    // Flags go out as text like the other settings, so "from" and "to" are strings whichever
    // setting changed.
    json.string(core::valueText(core::heldValue(settings, item)));
}

} // namespace

std::string planNotesText(const std::string &planFile, const std::vector<core::PlanNote> &notes, std::string_view kind)
{
    std::string text;
    for (const core::PlanNote &note : notes)
        text += core::terminalUtf8(planFile) + ':' + std::to_string(note.line) + ": " + std::string(kind)
                + core::terminalUtf8(note.text) + '\n';
    return text;
}

std::string resultCell(const ApplyRun &run, std::size_t row)
{
    const core::PlannedUnit &planned = plannedRow(run, row);
    // The ": " after the word matters: applyJson cuts the cell there. Rows a dry run would not
    // send keep the result that planning gave them.
    if (run.dryRun && planned.toApply())
        return std::string(WOULD_APPLY) + ": " + core::changesText(planned.before, planned.after, planned.changes);
    return planned.result.text();
}

std::string rowLine(const ApplyRun &run, std::size_t row)
{
    const core::PlannedUnit &planned = plannedRow(run, row);
    std::string line = "line " + std::to_string(run.reading->rows[planned.planRow].line) + ", " + macOf(run, planned);
    // A row without a unit leaves out the place and goes straight on to its result.
    if (const core::FleetUnit *unit = unitOf(run, planned))
        line += " at " + unitPlaceText(*unit);
    line += ": ";
    if (run.dryRun && planned.toApply())
        line += WOULD_APPLY;
    else
        line += core::terminalUtf8(planned.result.text());
    line += '\n';
    // The changes go on a second, indented line, so the returned text may hold two lines; both end
    // in a newline.
    if (showsChanges(run, planned))
        line += std::string(CHANGES_INDENT)
                + core::terminalUtf8(core::changesText(planned.before, planned.after, planned.changes)) + '\n';
    return line;
}

std::string orderLine(const ApplyRun &run)
{
    // An empty text lets the caller write the result without asking whether there is anything to
    // send.
    if (run.plan->order.empty())
        return {};
    std::string line = run.dryRun ? "would send to, in this order: " : "sending to, in this order: ";
    for (std::size_t index = 0; index < run.plan->order.size(); ++index) {
        // order holds indexes into plan->rows, not line numbers of the plan.
        const core::PlannedUnit &planned = plannedRow(run, run.plan->order[index]);
        if (index > 0)
            line += ", then ";
        line += macOf(run, planned);
        if (planned.after.ip != planned.before.ip)
            line += " (ip " + core::dottedText(planned.before.ip) + " -> " + core::dottedText(planned.after.ip) + ')';
    }
    return line + '\n';
}

std::string collateralText(const ApplyRun &run, const core::ApplyReport &report)
{
    std::string text;
    for (const core::ChangedUnasked &changed : report.changedUnasked) {
        const core::FleetUnit &unit = (*run.inventory)[changed.unit];
        text += "changed unasked: " + core::formatMac(changed.mac) + " (read at " + unitPlaceText(unit)
                + "): " + core::terminalUtf8(changed.result.detail) + '\n';
    }
    // Without an unasked change the text stays empty and the summary stands alone.
    if (text.empty())
        return text;
    text += "apply stopped: settings sent to one unit reached another\n";
    // A second pass, so that the list of changed units stays together and the places they may be
    // found at follow the one line about stopping.
    for (const core::ChangedUnasked &changed : report.changedUnasked)
        if (!changed.whereNow.empty())
            text += core::terminalUtf8(changed.whereNow) + '\n';
    return text;
}

std::string summaryLine(const ApplyRun &run, const core::ApplyReport &report)
{
    // In a dry run the waiting rows are counted as would-apply, the word their own lines use.
    return core::rowCountsText(report, run.dryRun ? WOULD_APPLY : core::outcomeName(RowOutcome::Pending)) + '\n';
}

std::string applyJson(const ApplyRun &run, const core::ApplyReport &report, int exitCode)
{
    std::string out;
    // The writer fills out, which is therefore declared first and holds the whole document once
    // the outermost object is closed.
    JsonWriter json(out);
    writeByteNameJson(json.beginObject(), "plan", run.planFile);
    json.key("dry_run").boolean(run.dryRun);
    json.key("rows").beginArray();
    for (std::size_t row = 0; row < run.plan->rows.size(); ++row) {
        const core::PlannedUnit &planned = plannedRow(run, row);
        json.beginObject().key("line").number(run.reading->rows[planned.planRow].line);
        json.key("mac").string(macOf(run, planned));
        const core::FleetUnit *unit = unitOf(run, planned);
        json.key("address");
        // A row without a unit gets null for address and name, so readers find these keys in every
        // row.
        unit ? json.string(unit->address.text()) : json.null();
        writeInterfaceJson(json, unit ? interfaceText(unit->interfaceIndex) : std::string());
        json.key("name");
        unit ? json.string(unit->name) : json.null();
        const std::string cell = resultCell(run, row);
        // Cuts at the first ": ", so later ones stay in the detail: "would-apply: x: y" gives
        // "would-apply" and "x: y". Without one, find returns npos, the whole cell becomes the
        // result and the detail is empty.
        const auto colon = cell.find(": ");
        json.key("result").utf8String(cell.substr(0, colon));
        json.key("detail").utf8String(colon == std::string::npos ? std::string() : cell.substr(colon + 2));
        json.key("changes").beginArray();
        // Lists the planned changes whether or not they were sent, unlike rowLine; "result" tells
        // what became of them.
        for (const core::SettingItem item : planned.changes) {
            json.beginObject().key("setting").string(core::itemKey(item)).key("from");
            writeSettingJson(json, planned.before, item);
            json.key("to");
            writeSettingJson(json, planned.after, item);
            json.endObject();
        }
        json.endArray().endObject();
    }
    json.endArray().key("order").beginArray();
    // Gives the MACs in sending order, while "rows" above follows the plan's rows.
    for (const std::size_t row : run.plan->order)
        json.string(macOf(run, plannedRow(run, row)));
    json.endArray().key("collateral").beginArray();
    for (const core::ChangedUnasked &changed : report.changedUnasked) {
        const core::FleetUnit &unit = (*run.inventory)[changed.unit];
        json.beginObject().key("mac").string(core::formatMac(changed.mac));
        json.key("address").string(unit.address.text());
        writeInterfaceJson(json, interfaceText(unit.interfaceIndex));
        json.key("change").utf8String(changed.change);
        json.key("cause");
        // Null when no likely cause is known.
        changed.likelyCause ? json.string(core::formatMac(*changed.likelyCause)) : json.null();
        // Null while it was not looked for.
        for (const auto &[key, places] :
             {std::pair{"answers_at", &core::Whereabouts::foundAt}, {"may_be_at", &core::Whereabouts::shared}}) {
            json.key(key);
            // The member pointer picks the list, so both keys share one shape. An empty array
            // differs from null: the unit was looked for and the list has no place in it.
            if (changed.now)
                writePlacesJson(json, (*changed.now).*places, run);
            else
                json.null();
        }
        json.endObject();
    }
    // Repeats the code the rows earned for readers that do not see the process's status. It is
    // worked out before the results file is written.
    json.endArray().key("exit_code").number(exitCode).endObject();
    return out + '\n';
}

std::string refusedPlanJson(const std::string &planFile, const core::PlanReading &reading)
{
    std::string out;
    JsonWriter json(out);
    writeByteNameJson(json.beginObject(), "plan", planFile);
    // This key marks the document as a refusal; applyJson does not write it.
    json.key("refused").boolean(true);
    // Both lists are written even when empty, so a reader can rely on the two keys being there.
    for (const auto &[key, notes] : {std::pair{"problems", &reading.problems}, {"warnings", &reading.warnings}}) {
        json.key(key).beginArray();
        for (const core::PlanNote &note : *notes)
            json.beginObject().key("line").number(note.line).key("text").utf8String(note.text).endObject();
        json.endArray();
    }
    json.endObject();
    return out + '\n';
}

} // namespace ctl
