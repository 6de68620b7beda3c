/*
 * Writes the plan's header and rows back as CSV with the results put in one column, found in the
 * header or added at its end.
 */
#include "core/apply/PlanResultsFile.h"

#include "core/text/SpreadsheetCell.h"

namespace core {
namespace {

const QString RESULT_COLUMN = QStringLiteral("result");
constexpr char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";
constexpr char LINE_END[] = "\r\n";

void appendLine(QByteArray &out, const QStringList &cells, QChar separator)
{
    QStringList fields;
    fields.reserve(cells.size());
    for (const QString &cell : cells)
        fields.append(csvField(cell, separator));
    out += fields.join(separator).toUtf8();
    out += LINE_END;
}

} // namespace

QByteArray planResultsCsv(const PlanReading &reading, const std::vector<std::string> &results)
{
    QStringList header = reading.header;
    qsizetype resultCell = -1;
    // The name is matched without regard to case or surrounding spaces, and the last match wins if
    // several columns carry it.
    for (qsizetype cell = 0; cell < header.size(); ++cell)
        if (header[cell].trimmed().compare(RESULT_COLUMN, Qt::CaseInsensitive) == 0)
            resultCell = cell;
    if (resultCell < 0) {
        resultCell = header.size();
        header.append(RESULT_COLUMN);
    }
    QByteArray out(BYTE_ORDER_MARK);
    appendLine(out, header, reading.separator);
    for (std::size_t row = 0; row < reading.rows.size(); ++row) {
        QStringList cells = reading.rows[row].cells;
        // Short rows are padded up to the result column: with resultCell 3, a row of two cells
        // gets two empty ones, and the result goes into the last.
        while (cells.size() <= resultCell)
            cells.append(QString());
        cells[resultCell] = row < results.size() ? QString::fromStdString(results[row]) : QString();
        appendLine(out, cells, reading.separator);
    }
    return out;
}

} // namespace core
