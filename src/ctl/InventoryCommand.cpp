#include "ctl/InventoryCommand.h"

#include "core/fleet/FleetReader.h"
#include "core/fleet/InventoryRows.h"
#include "core/session/UnitSession.h"
#include "core/text/TerminalText.h"
#include "ctl/EventWait.h"
#include "ctl/ExitCodes.h"
#include "ctl/Failure.h"
#include "ctl/InventoryOutput.h"
#include "ctl/ReadingText.h"
#include "ctl/StandardOutput.h"
#include "ctl/UnitAddress.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string_view>

namespace ctl {
namespace {

// A bound the reading never reaches: it ends itself after two rounds of
// eight pauses and a wait, however many units there are.
constexpr std::chrono::seconds READING_LIMIT{60};

std::string unitText(const core::FleetUnit &unit)
{
    std::string text = unit.address.text();
    const std::string interface = interfaceText(unit.interfaceIndex);
    if (!interface.empty()) {
        text += " on ";
        core::appendTerminalUtf8(text, interface);
    }
    return text;
}

using Clock = std::chrono::steady_clock;

std::string countText(std::size_t count, std::string_view one, std::string_view many)
{
    return std::to_string(count) + ' ' + std::string(count == 1 ? one : many);
}

// What standard error says beside the rows: the units read incompletely and
// why, then one line on the whole reading (scripts and the benchmark read
// its time and its retries).
void complainAbout(const std::vector<core::FleetUnit> &units, const core::FleetReader &reader, Clock::time_point sent)
{
    for (const core::FleetUnit &unit : units) {
        if (!unit.sendFailure.empty())
            complain(unitText(unit) + ": " + core::terminalUtf8(unit.sendFailure));
        if (unit.incomplete())
            complain(unitText(unit) + ": " + itemLabelsText(core::unansweredItems(unit)) + " did not answer, asked twice");
    }
    if (units.empty())
        return;
    const auto last = reader.lastAnswerTime().value_or(sent);
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(last - sent).count();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", double(micros) / 1e6);
    complain(countText(units.size(), "unit", "units") + " read, " + seconds
             + " s from the discovery to the last answer; " + countText(reader.retries(), "query", "queries")
             + " asked a second time");
}

} // namespace

int runInventory(const Invocation &invocation, core::UnitSession &session)
{
    session.openDeliveries();
    const Clock::time_point sent = Clock::now();
    session.discoverUnits();
    EventWait().run(invocation.wait);

    core::FleetReader reader(session);
    EventWait reading;
    QObject::connect(&reader, &core::FleetReader::finished, [&reading] { reading.finish(); });
    reader.start();
    reading.run(READING_LIMIT);

    const std::vector<core::FleetUnit> units = core::inventoryOrder(reader.units());
    switch (invocation.format) {
    case OutputFormat::People: writeStandardOutput(units.empty() ? std::string() : inventoryTable(units)); break;
    case OutputFormat::Json: writeStandardOutput(inventoryJson(units)); break;
    case OutputFormat::Csv: writeStandardOutput(inventoryCsv(units)); break;
    }
    complainAbout(units, reader, sent);
    if (units.empty()) {
        complain("no unit answered within " + std::to_string(invocation.wait.count()) + " ms");
        return EXIT_NO_ANSWER;
    }
    const bool incomplete
        = std::any_of(units.begin(), units.end(), [](const core::FleetUnit &unit) { return unit.incomplete(); });
    return incomplete ? EXIT_NO_ANSWER : EXIT_DONE;
}

} // namespace ctl
