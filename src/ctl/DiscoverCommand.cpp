/*
 * Sends one discovery, runs the event loop for the requested wait and writes whatever the session
 * has listed by then as a table, JSON or CSV. The three formatters walk the same unit list row by
 * row and differ mainly in how they make the name and interface fit their output. Results go to
 * standard output and remarks to standard error, so a script can parse the first undisturbed.
 */
#include "ctl/DiscoverCommand.h"

#include "core/log/LogExport.h"
#include "core/session/UnitSession.h"
#include "core/session/UnlistedUnits.h"
#include "core/text/SpreadsheetCell.h"
#include "core/text/TerminalText.h"
#include "ctl/EventWait.h"
#include "ctl/ExitCodes.h"
#include "ctl/Failure.h"
#include "ctl/InterfaceJson.h"
#include "ctl/JsonWriter.h"
#include "ctl/StandardOutput.h"
#include "ctl/TextTable.h"
#include "ctl/UnitAddress.h"

#include <QString>

#include <chrono>

namespace ctl {
namespace {

using Clock = std::chrono::steady_clock;

std::string peopleList(const core::UnitList &units)
{
    TextTable table;
    table.addRow({"ADDRESS", "PORT", "INTERFACE", "NAME"});
    for (std::size_t row = 0; row < units.size(); ++row) {
        const core::ListedUnit &unit = units.at(row);
        std::string name;
        core::appendTerminalLatin1(name, unit.name);
        const std::string interface = interfaceText(unit.interfaceIndex);
        // The dash keeps the column filled where no interface name is known. The interface is
        // escaped here, while the name was escaped as it was appended above.
        table.addRow({unit.address.text(), std::to_string(unit.sourcePort),
                      interface.empty() ? "-" : core::terminalUtf8(interface), name});
    }
    return table.text();
}

std::string jsonList(const core::UnitList &units, std::chrono::milliseconds wait, std::chrono::microseconds lastAnswer)
{
    std::string out;
    JsonWriter json(out);
    json.beginObject().key("wait_ms").number(wait.count());
    json.key("last_answer_us").number(lastAnswer.count());
    json.key("units").beginArray();
    for (std::size_t row = 0; row < units.size(); ++row) {
        const core::ListedUnit &unit = units.at(row);
        json.beginObject().key("address").string(unit.address.text());
        json.key("source_port").number(unit.sourcePort);
        writeInterfaceJson(json, interfaceText(unit.interfaceIndex));
        // The name is passed as the unit's Latin-1 bytes, so it goes through string() and not
        // through utf8String().
        json.key("name").string(unit.name);
        json.endObject();
    }
    json.endArray().endObject();
    return out + '\n';
}

// RFC 4180, as the log's CSV export writes it, and every cell guarded as
// the log's are: the file is made to be opened in a spreadsheet.
std::string csvList(const core::UnitList &units)
{
    QString out = QStringLiteral("address,source_port,interface,name\r\n");
    for (std::size_t row = 0; row < units.size(); ++row) {
        const core::ListedUnit &unit = units.at(row);
        // The name's size is passed along so that a NUL byte inside it does not cut it short.
        const QStringList cells{QString::fromStdString(unit.address.text()), QString::number(unit.sourcePort),
                                QString::fromStdString(interfaceText(unit.interfaceIndex)),
                                QString::fromLatin1(unit.name.data(), qsizetype(unit.name.size()))};
        QStringList fields;
        // Cells are quoted one by one before the join, so that a comma within a name stays in its
        // cell and only the commas between fields separate.
        for (const QString &cell : cells)
            fields << core::csvField(cell);
        out += fields.join(u',') + QStringLiteral("\r\n");
    }
    // The file is UTF-8 although names arrive as Latin-1: the byte E9 leaves as C3 A9.
    return out.toUtf8().toStdString();
}

} // namespace

int runDiscover(const Invocation &invocation, core::UnitSession &session)
{
    session.openDeliveries();
    const Clock::time_point sent = Clock::now();
    // Starts equal to `sent`, so last_answer_us is 0 when nothing is listed; a last listing 3.2 ms
    // after the start gives 3200.
    Clock::time_point lastAnswer = sent;
    // Connected before the discovery goes out, so that no listing is missed. Each signal
    // overwrites the time, which leaves the latest one.
    QObject::connect(&session, &core::UnitSession::unitListed, [&lastAnswer] { lastAnswer = Clock::now(); });
    session.discoverUnits();
    EventWait().run(invocation.wait);

    const core::UnitList &units = session.unitList();
    switch (invocation.format) {
    // An empty list prints nothing here, not even the heading. JSON and CSV still write their
    // frame: an empty units array, or the heading line alone.
    case OutputFormat::People: writeStandardOutput(units.empty() ? std::string() : peopleList(units)); break;
    case OutputFormat::Json:
        writeStandardOutput(
            jsonList(units, invocation.wait, std::chrono::duration_cast<std::chrono::microseconds>(lastAnswer - sent)));
        break;
    case OutputFormat::Csv: writeStandardOutput(csvList(units)); break;
    }
    // Units beyond the list's limit are only remarked on: the exit code stays as it would be
    // without them.
    if (units.overflowCount() > 0)
        complain(core::unlistedUnitsText(units.overflowCount(), units.limit()).toStdString());
    if (units.empty()) {
        complain("no unit answered within " + std::to_string(invocation.wait.count()) + " ms");
        return EXIT_NO_ANSWER;
    }
    return EXIT_DONE;
}

} // namespace ctl
