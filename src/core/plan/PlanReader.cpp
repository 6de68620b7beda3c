// The plan reader: the header first, then each row's cells against the rules
// `pellar-ctl set` keeps, then what no row can show alone (a MAC or an ip
// given twice). Every problem is listed, each at the line it begins on, so
// that one reading shows all that a file needs.

#include "core/plan/CsvRecords.h"
#include "core/plan/PlanColumns.h"
#include "core/plan/PlanFileText.h"
#include "core/plan/PlanReading.h"
#include "core/plan/PlanRules.h"

#include "core/settings/SettingTable.h"
#include "core/settings/SettingValues.h"
#include "core/text/SpreadsheetCell.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string_view>

namespace core {
namespace {

// Text quoted from the file is cut this short, so that a problem stays a line.
constexpr qsizetype QUOTED_TEXT_LIMIT = 40;

// Cut between two characters as a reader sees them: a cut through a
// surrogate pair wrote "?", one between a letter and its accent moved the
// accent onto the ellipsis.
std::string quoted(const QString &text)
{
    if (text.size() <= QUOTED_TEXT_LIMIT)
        return '"' + text.toStdString() + '"';
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.setPosition(QUOTED_TEXT_LIMIT);
    if (!characters.isAtBoundary())
        characters.toPreviousBoundary();
    return '"' + text.first(std::max<qsizetype>(characters.position(), 0)).toStdString() + "\u2026\"";
}

// The columns run parallel to the header's cells, so cell i of a row belongs to columns[i].
// readHeader hands out no Header whose macCell is still -1, which lets readRow check that index
// against the row's length alone.
struct Header {
    std::vector<std::optional<PlanColumn>> columns; // by cell; passed over when not known
    qsizetype macCell = -1;
};

class PlanReader
{
public:
    explicit PlanReader(PlanReading &reading)
        : m_reading(reading)
    {
    }

    void read(const QByteArray &fileBytes);

private:
    void problem(int line, std::string text);
    void countUnlistedProblems();
    void warning(int line, std::string text) { m_reading.warnings.push_back({line, std::move(text)}); }

    std::optional<Header> readHeader(const CsvRecord &record);
    void readRow(const Header &header, const CsvRecord &record);
    std::optional<SettingValue> settingCell(int line, SettingItem item, const QString &cell);
    std::optional<bool> flagCell(int line, std::string_view column, const QString &cell);
    std::optional<Octets> addressCell(int line, std::string_view column, const QString &cell);
    std::optional<Text8> hostNameCell(int line, std::string_view column, const QString &cell);
    void checkIpAgainstNetmask(const PlanRow &row);

    PlanReading &m_reading;
    PlanRowsGiven m_given;
    // Goes on counting when the list is full. readRow compares it before and after a row; the
    // length of the list would stop changing at the limit, and bad rows would then pass as good.
    std::size_t m_problemCount = 0; // listed or not
    std::size_t m_unlistedProblems = 0;
    int m_firstUnlistedLine = 0;
};

void PlanReader::problem(int line, std::string text)
{
    ++m_problemCount;
    if (m_reading.problems.size() < PLAN_PROBLEM_LIMIT) {
        m_reading.problems.push_back({line, std::move(text)});
        return;
    }
    // The old count is 0 only for the first problem that finds the list full, so that one's line
    // is kept.
    if (m_unlistedProblems++ == 0)
        m_firstUnlistedLine = line;
}

// Adds one closing note beyond PLAN_PROBLEM_LIMIT, so the list may hold one entry more than the
// limit. It has to run after the last problem(), or the number it gives would be too low.
void PlanReader::countUnlistedProblems()
{
    if (m_unlistedProblems > 0)
        m_reading.problems.push_back({m_firstUnlistedLine, std::to_string(m_unlistedProblems)
                                                               + " more problems from this line on are not listed"});
}

std::optional<Header> PlanReader::readHeader(const CsvRecord &record)
{
    Header header;
    std::map<SettingItem, qsizetype> seen;
    std::map<QString, qsizetype> unknownSeen;
    bool valid = true;
    for (qsizetype i = 0; i < record.cells.size(); ++i) {
        const QString &name = record.cells[i];
        const std::optional<PlanColumn> column = planColumnNamed(name);
        header.columns.push_back(column);
        if (!column) {
            const QString folded = name.trimmed().toCaseFolded();
            // A column without a name, as a trailing separator leaves one:
            // passed over like any column that is not a setting.
            if (folded.isEmpty())
                continue;
            if (!unknownSeen.emplace(folded, i).second) {
                problem(record.line, "the header names the column " + quoted(name.trimmed()) + " twice");
                valid = false;
            } else if (const auto nearMiss = nearMissOf(name)) {
                problem(record.line, "the header's column " + quoted(name.trimmed())
                                         + " is no column a plan knows; did you mean " + std::string(*nearMiss) + "?");
                valid = false;
            } else {
                warning(record.line, "the column " + quoted(name.trimmed()) + " is not a setting and is passed over");
            }
            continue;
        }
        if (!column->item) {
            if (!unknownSeen.emplace(name.trimmed().toCaseFolded(), i).second) {
                problem(record.line, "the header names the column " + quoted(name.trimmed()) + " twice");
                valid = false;
            }
            continue;
        }
        if (!seen.emplace(*column->item, i).second) {
            problem(record.line, "the header names the column " + quoted(name.trimmed()) + " twice");
            valid = false;
        }
        if (column->item == SettingItem::Mac)
            header.macCell = i;
    }
    if (record.tooManyCells) {
        problem(record.line, "the header has more than " + std::to_string(PLAN_CELL_LIMIT) + " columns");
        valid = false;
    }
    if (header.macCell < 0) {
        problem(record.line, "the header has no mac column: a plan knows each unit by its MAC");
        valid = false;
    }
    if (!valid)
        return std::nullopt;
    return header;
}

// An empty result looks the same as a cell left blank. The problem raised with it is what tells
// them apart, as readRow then drops the row; the same holds for addressCell and hostNameCell.
std::optional<bool> PlanReader::flagCell(int line, std::string_view column, const QString &cell)
{
    const auto on = onOffText(cell.toStdString());
    if (!on)
        problem(line, std::string(column) + " wants on or off, not " + quoted(cell));
    return on;
}

std::optional<Octets> PlanReader::addressCell(int line, std::string_view column, const QString &cell)
{
    const auto octets = strictDotted(cell.toStdString());
    if (!octets)
        problem(line, std::string(column) + " wants a dotted IPv4 address such as 192.168.1.20, not " + quoted(cell));
    return octets;
}

std::optional<Text8> PlanReader::hostNameCell(int line, std::string_view column, const QString &cell)
{
    const HostNameCheck check = checkHostName(cell);
    switch (check.fault) {
    case HostNameFault::None: return cell.toLatin1().toStdString();
    case HostNameFault::ControlCharacter: {
        char code[sizeof "U+0000"];
        std::snprintf(code, sizeof code, "U+%04X", unsigned(check.character));
        problem(line, std::string(column) + " takes no control characters, and " + quoted(cell) + " has " + code
                          + " at character " + std::to_string(check.position + 1));
        break;
    }
    case HostNameFault::BeyondLatin1:
        problem(line, std::string(column) + " takes only characters of Latin-1 (ISO 8859-1), which " + quoted(cell)
                          + " goes beyond");
        break;
    case HostNameFault::TooLong:
        problem(line, std::string(column) + " takes at most " + std::to_string(HOST_NAME_TYPING_LIMIT)
                          + " characters, and " + quoted(cell) + " has " + std::to_string(cell.size()));
        break;
    }
    return std::nullopt;
}

// The cell read as its item's kind wants it, a problem noted when it does
// not: empty then.
std::optional<SettingValue> PlanReader::settingCell(int line, SettingItem item, const QString &cell)
{
    const std::string_view column = itemKey(item);
    const auto widened = [](const auto &value) { return value ? std::optional<SettingValue>(*value) : std::nullopt; };
    switch (kindOf(item)) {
    case SettingKind::Flag: return widened(flagCell(line, column, cell));
    case SettingKind::HostName: return widened(hostNameCell(line, column, cell));
    case SettingKind::Address: return widened(addressCell(line, column, cell));
    case SettingKind::Mac: break;
    }
    return std::nullopt;
}

// Only when the row gives both: a row that gives one of them is checked when
// the plan is applied, against the other as the unit holds it.
void PlanReader::checkIpAgainstNetmask(const PlanRow &row)
{
    if (row.ip && row.netmask)
        if (auto fault = hostAddressProblem(*row.ip, *row.netmask))
            problem(row.line, std::move(*fault));
}

void PlanReader::readRow(const Header &header, const CsvRecord &record)
{
    const std::size_t problemsBefore = m_problemCount;
    PlanRow row;
    row.line = record.line;
    if (record.tooManyCells || record.cells.size() > qsizetype(header.columns.size())) {
        const auto extra = std::find_if(record.cells.begin() + qsizetype(header.columns.size()), record.cells.end(),
                                        [](const QString &cell) { return !cell.trimmed().isEmpty(); });
        if (record.tooManyCells || extra != record.cells.end())
            problem(record.line, "the row has more cells than the header names columns");
    }
    bool macFound = false;
    const QString mac
        = header.macCell < record.cells.size() ? unguardedCellText(record.cells[header.macCell]) : QString();
    if (mac.isEmpty()) {
        problem(record.line, "the row has no MAC");
    } else if (const auto parsed = macFromText(mac.toStdString())) {
        row.mac = *parsed;
        macFound = true;
    } else {
        problem(record.line, "the MAC " + quoted(mac) + " is not six hexadecimal pairs joined by - or :");
    }
    for (std::size_t i = 0; i < header.columns.size() && qsizetype(i) < record.cells.size(); ++i) {
        const QString cell = unguardedCellText(record.cells[qsizetype(i)]);
        const std::optional<PlanColumn> column = header.columns[i];
        // An empty cell keeps the unit's value; the MAC was read above.
        if (!column || !column->item || column->item == SettingItem::Mac || cell.isEmpty())
            continue;
        const SettingItem item = *column->item;
        row.setValue(item, settingCell(record.line, item, cell));
        if (item == SettingItem::Netmask && row.netmask)
            if (auto gap = netmaskProblem(*row.netmask))
                problem(record.line, std::move(*gap));
    }
    checkIpAgainstNetmask(row);
    for (std::string &shared : m_given.problems(row, macFound))
        problem(record.line, std::move(shared));
    if (m_problemCount == problemsBefore) {
        row.cells = record.cells;
        m_reading.rows.push_back(std::move(row));
    }
}

void PlanReader::read(const QByteArray &fileBytes)
{
    // Tested on the raw bytes, before any decoding or splitting is spent on an oversized file.
    if (fileBytes.size() > PLAN_FILE_BYTE_LIMIT) {
        problem(1, "the file has " + std::to_string(fileBytes.size()) + " bytes; a plan has at most "
                       + std::to_string(PLAN_FILE_BYTE_LIMIT));
        return;
    }
    // Has to stay a named variable while records is in use, because CsvRecords keeps a reference
    // to the text and not a copy.
    const PlanFileText file = planFileText(fileBytes);
    if (file.invalidUtf8Line > 0)
        problem(file.invalidUtf8Line, "the file begins as UTF-8 (a byte-order mark) but this line is not UTF-8");
    CsvRecords records(file.text);
    m_reading.separator = csvSeparatorOf(file.text);
    records.setSeparator(m_reading.separator);
    const std::optional<CsvRecord> headerRecord = records.next();
    if (!headerRecord) {
        problem(1, "the file has no header line: a plan begins with one such as mac,hostname,ip");
        return;
    }
    m_reading.header = headerRecord->cells;
    const std::optional<Header> header = readHeader(*headerRecord);
    std::size_t rowCount = 0;
    while (const std::optional<CsvRecord> record = records.next()) {
        // The first row past the limit is reported and ends the reading; what follows it is not
        // looked at.
        if (++rowCount > PLAN_ROW_LIMIT) {
            problem(record->line, "the plan has more than " + std::to_string(PLAN_ROW_LIMIT) + " rows");
            break;
        }
        // After a refused header the rows are still taken and counted, which keeps the row limit
        // and the unclosed quote in the same report.
        if (header)
            readRow(*header, *record);
    }
    // Asked only after the loop, since an unclosed quote shows itself when the scan reaches the
    // end of the text.
    if (records.unclosedQuoteLine() > 0)
        problem(records.unclosedQuoteLine(), "a quote opens a cell on this line and is never closed");
    countUnlistedProblems();
    // A refused plan hands out no rows at all, not even those that passed their own checks.
    if (m_reading.refused())
        m_reading.rows.clear();
}

} // namespace

PlanReading readPlan(const QByteArray &fileBytes)
{
    PlanReading reading;
    PlanReader(reading).read(fileBytes);
    std::stable_sort(reading.problems.begin(), reading.problems.end(),
                     [](const PlanNote &a, const PlanNote &b) { return a.line < b.line; });
    return reading;
}

} // namespace core
