/*
 * Takes an inventory, writes its rows to standard output in the format asked for, and then says on
 * standard error what was missing and how long the reading took. The exit code is settled last, so
 * a reading with gaps still delivers its rows. Scripts can therefore use the partial result and
 * learn from the code that it is partial.
 */
#include "ctl/InventoryCommand.h"

#include "core/fleet/InventoryRows.h"
#include "core/session/UnitSession.h"
#include "core/text/TerminalText.h"
#include "ctl/ExitCodes.h"
#include "ctl/Failure.h"
#include "ctl/InventoryOutput.h"
#include "ctl/InventoryTaking.h"
#include "ctl/ReadingText.h"
#include "ctl/StandardOutput.h"
#include "ctl/UnitAddress.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string_view>

namespace ctl {
namespace {

std::string countText(std::size_t count, std::string_view one, std::string_view many)
{
    return std::to_string(count) + ' ' + std::string(count == 1 ? one : many);
}

// What standard error says beside the rows: the units read incompletely and
// why, then one line on the whole reading (scripts and the benchmark read
// its time and its retries).
void complainAbout(const Inventory &inventory)
{
    const std::vector<core::FleetUnit> &units = inventory.units;
    for (const core::FleetUnit &unit : units) {
        // The two tests are independent, so a unit with a send failure and unanswered items gets
        // two lines.
        if (!unit.sendFailure.empty())
            complain(unitPlaceText(unit) + ": " + core::terminalUtf8(unit.sendFailure));
        if (unit.incomplete())
            complain(unitPlaceText(unit) + ": " + itemLabelsText(core::unansweredItems(unit)) + " did not answer, asked twice");
    }
    // runInventory() has its own line for this case.
    if (units.empty())
        return;
    // With no answer in the reading, the discovery's own time stands in and the line says 0.000 s.
    const auto last = inventory.lastAnswer.value_or(inventory.discoverySent);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(last - inventory.discoverySent).count();
    char seconds[32];
    // Microseconds become seconds rounded to three places: 1234567 gives "1.235".
    std::snprintf(seconds, sizeof seconds, "%.3f", double(micros) / 1e6);
    complain(countText(units.size(), "unit", "units") + " read, " + seconds
             + " s from the discovery to the last answer; " + countText(inventory.retries, "query", "queries")
             + " asked a second time");
}

} // namespace

int runInventory(const Invocation &invocation, core::UnitSession &session)
{
    const Inventory inventory = takeInventory(session, invocation.wait);
    const std::vector<core::FleetUnit> &units = inventory.units;
    switch (invocation.format) {
    // An empty list would leave people a table of headings alone, so they get empty output; JSON
    // still gives an empty array that a script can parse.
    case OutputFormat::People: writeStandardOutput(units.empty() ? std::string() : inventoryTable(units)); break;
    case OutputFormat::Json: writeStandardOutput(inventoryJson(units)); break;
    case OutputFormat::Csv: writeStandardOutput(inventoryCsv(units)); break;
    }
    complainAbout(inventory);
    if (units.empty()) {
        complain("no unit answered within " + std::to_string(invocation.wait.count()) + " ms");
        return EXIT_NO_ANSWER;
    }
    // One incomplete unit among many is enough for EXIT_NO_ANSWER.
    const bool incomplete
        = std::any_of(units.begin(), units.end(), [](const core::FleetUnit &unit) { return unit.incomplete(); });
    return incomplete ? EXIT_NO_ANSWER : EXIT_DONE;
}

} // namespace ctl
