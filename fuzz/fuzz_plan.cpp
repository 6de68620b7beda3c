// The plan reader on any bytes: it reads them or refuses them, and either way
// ends without a crash, an exception or a hang. Every note it gives points at
// a line of the file, and a plan it accepts holds only what applying one may
// rely on: one row per MAC, one row per ip, rows in the file's order, values
// that `pellar-ctl set` would take.

#include "core/plan/PlanReading.h"
#include "core/settings/SettingTable.h"
#include "core/settings/SettingValues.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <set>
#include <string>

namespace {

[[noreturn]] void fail(const std::string &what)
{
    std::fprintf(stderr, "fuzz_plan: %s\n", what.c_str());
    std::abort();
}

// Lines as the reader counts them: ended by LF, CR LF or a lone CR; the text
// after the last break (empty or not) is a line too.
int lineCount(const QByteArray &bytes)
{
    int lines = 1;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
            ++lines;
    return lines;
}

void checkNotes(const char *kind, const std::vector<core::PlanNote> &notes, int lines)
{
    for (const core::PlanNote &note : notes) {
        if (note.line < 1 || note.line > lines)
            fail(std::string(kind) + " at line " + std::to_string(note.line) + " of a file of " + std::to_string(lines)
                 + " lines: " + note.text);
        if (note.text.empty())
            fail(std::string(kind) + " without a text at line " + std::to_string(note.line));
    }
}

void checkRows(const core::PlanReading &plan, int lines)
{
    if (plan.refused() && !plan.rows.empty())
        fail("a refused plan kept " + std::to_string(plan.rows.size()) + " rows");
    std::set<core::MacAddress> macs;
    std::set<core::Octets> ips;
    int previousLine = 0;
    for (const core::PlanRow &row : plan.rows) {
        const std::string where = "the row at line " + std::to_string(row.line);
        if (row.line <= previousLine || row.line > lines)
            fail(where + " is out of the file's order or past its end");
        previousLine = row.line;
        if (core::macFromText(core::formatMac(row.mac)) != row.mac)
            fail(where + " has a MAC that does not read back");
        if (!macs.insert(row.mac).second)
            fail(where + " repeats the MAC " + core::formatMac(row.mac));
        if (row.ip && !ips.insert(*row.ip).second)
            fail(where + " repeats the ip " + core::dottedText(*row.ip));
        if (row.netmask && !core::isContiguousNetmask(*row.netmask))
            fail(where + " has a netmask that is not contiguous");
        if (row.hostName) {
            const QString name = QString::fromLatin1(row.hostName->data(), qsizetype(row.hostName->size()));
            if (core::checkHostName(name).fault != core::HostNameFault::None)
                fail(where + " has a host name that set refuses");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    core::PlanReading plan;
    try {
        plan = core::readPlan(bytes);
    } catch (const std::exception &error) {
        fail(std::string("readPlan threw: ") + error.what());
    } catch (...) {
        fail("readPlan threw something that is no std::exception");
    }
    const int lines = lineCount(bytes);
    checkNotes("a problem", plan.problems, lines);
    checkNotes("a warning", plan.warnings, lines);
    checkRows(plan, lines);
    return 0;
}
