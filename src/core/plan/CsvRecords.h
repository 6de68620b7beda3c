#pragma once
// The records of CSV text one at a time, each with the file line it begins
// on: cells split at the separator, quoted cells ("" for a quote) that may
// hold separators and line breaks. A line ends at LF, CR LF or a lone CR;
// records whose cells are all empty (blank lines, or separators alone, as
// spreadsheets export empty rows) are skipped.

#include <QString>
#include <QStringList>

#include <optional>

namespace core {

struct CsvRecord {
    int line = 0; // from 1
    QStringList cells;
    // Cells past PLAN_CELL_LIMIT were passed over, not kept.
    bool tooManyCells = false;
};

class CsvRecords
{
public:
    explicit CsvRecords(const QString &text);

    void setSeparator(QChar separator) { m_separator = separator; }
    // The next record that is not blank, or nothing at the end of the text.
    std::optional<CsvRecord> next();
    // The line of a quote opened and never closed, from 1; 0 when none.
    int unclosedQuoteLine() const { return m_unclosedQuoteLine; }

private:
    // Takes the line break at m_at, if there is one.
    bool takeLineBreak();
    CsvRecord takeRecord();

    const QString &m_text;
    qsizetype m_at = 0;
    int m_line = 1;
    QChar m_separator = u',';
    int m_unclosedQuoteLine = 0;
};

// The separator of a header line: whichever of ',', ';' and TAB it holds most
// often outside quotes; ',' when it holds none.
QChar csvSeparatorOf(const QString &text);

} // namespace core
