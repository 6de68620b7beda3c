/*
 * Splits CSV text into records in one forward scan and picks the separator from the first line
 * that holds more than blanks. next() calls takeRecord until a record has content; takeRecord
 * gathers the cells and leaves the position past the line break, which takeLineBreak steps over as
 * it counts the line. The separator has to be set before the first next(), since each record is
 * split as it is read.
 */
#include "core/plan/CsvRecords.h"

#include "core/plan/PlanReading.h"

#include <algorithm>
#include <array>

namespace core {
namespace {

constexpr QChar FIELD_QUOTE = u'"';
constexpr std::array<QChar, 3> SEPARATORS{u',', u';', u'\t'};

bool isLineBreak(QChar character)
{
    return character == u'\n' || character == u'\r';
}

} // namespace

CsvRecords::CsvRecords(const QString &text)
    : m_text(text)
{
}

bool CsvRecords::takeLineBreak()
{
    if (m_at >= m_text.size() || !isLineBreak(m_text[m_at]))
        return false;
    // CR LF is stepped over as a pair, so it counts as one line and not two.
    if (m_text[m_at] == u'\r' && m_at + 1 < m_text.size() && m_text[m_at + 1] == u'\n')
        ++m_at;
    ++m_at;
    ++m_line;
    return true;
}

CsvRecord CsvRecords::takeRecord()
{
    CsvRecord record;
    record.line = m_line;
    QString cell;
    bool quoted = false;
    int quoteOpenedOn = 0;
    const auto endCell = [&] {
        // Cells past the limit are dropped but still scanned, so the next record starts at the
        // right place.
        if (record.cells.size() < PLAN_CELL_LIMIT)
            record.cells.push_back(cell);
        else
            record.tooManyCells = true;
        cell.clear();
    };
    while (m_at < m_text.size() && !(isLineBreak(m_text[m_at]) && !quoted)) {
        const QChar character = m_text[m_at];
        if (quoted) {
            if (character == FIELD_QUOTE) {
                ++m_at;
                // A doubled quote is one quote; a single one closes the cell.
                if (m_at < m_text.size() && m_text[m_at] == FIELD_QUOTE) {
                    cell += FIELD_QUOTE;
                    ++m_at;
                } else {
                    quoted = false;
                }
            } else if (isLineBreak(character)) {
                takeLineBreak();
                cell += u'\n';
            } else {
                cell += character;
                ++m_at;
            }
            continue;
        }
        if (character == m_separator) {
            endCell();
            ++m_at;
        } else if (character == FIELD_QUOTE && cell.isEmpty()) {
            quoted = true;
            quoteOpenedOn = m_line;
            ++m_at;
        } else {
            // Text after a closing quote joins the cell, as spreadsheets
            // read it.
            cell += character;
            ++m_at;
        }
    }
    if (quoted && m_unclosedQuoteLine == 0)
        m_unclosedQuoteLine = quoteOpenedOn;
    // No separator follows the last cell, so it ends here: "a,b," gives three cells, the last one
    // empty.
    endCell();
    takeLineBreak();
    return record;
}

std::optional<CsvRecord> CsvRecords::next()
{
    while (m_at < m_text.size()) {
        CsvRecord record = takeRecord();
        const bool blank = std::all_of(record.cells.begin(), record.cells.end(),
                                       [](const QString &cell) { return cell.trimmed().isEmpty(); });
        if (!blank || record.tooManyCells)
            return record;
    }
    return std::nullopt;
}

QChar csvSeparatorOf(const QString &text)
{
    std::array<qsizetype, SEPARATORS.size()> counts{};
    bool quoted = false;
    bool started = false; // blank lines before the header do not count
    for (const QChar character : text) {
        if (character == FIELD_QUOTE) {
            quoted = !quoted;
        } else if (!quoted && isLineBreak(character)) {
            if (started)
                break;
        } else if (!quoted) {
            for (std::size_t i = 0; i < SEPARATORS.size(); ++i)
                counts[i] += character == SEPARATORS[i];
        }
        started = started || !(isLineBreak(character) || character.isSpace());
    }
    // The first of equal counts wins, so two commas and two semicolons give a comma.
    const auto most = std::max_element(counts.begin(), counts.end());
    return *most == 0 ? SEPARATORS.front() : SEPARATORS[std::size_t(most - counts.begin())];
}

} // namespace core
