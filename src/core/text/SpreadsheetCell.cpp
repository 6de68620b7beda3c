/*
 * Prepares text for cells that a spreadsheet reads. Both csvField and clipboardCell guard the text
 * first and then decide on quotes from the guarded result; unguardedCellText undoes the guard on
 * text that comes back.
 */
#include "core/text/SpreadsheetCell.h"

namespace core {
namespace {

constexpr QChar FORMULA_GUARD = u'\'';
constexpr QChar CSV_SEPARATOR = u',';
constexpr QChar QUOTE = u'"';
const QString FORMULA_STARTS = QStringLiteral("=+-@");

bool startsLikeFormula(const QString &text)
{
    // Only the first character other than a space decides, so "  =1" counts; empty or all-space
    // text does not.
    for (const QChar character : text) {
        if (character == u' ')
            continue;
        return FORMULA_STARTS.contains(character);
    }
    return false;
}

QString quoted(QString text)
{
    text.replace(QUOTE, QStringLiteral("\"\""));
    return QUOTE + text + QUOTE;
}

} // namespace

QString guardedCellText(const QString &text)
{
    QString cell = text;
    // This has to precede the formula test: a tab before "=1" would otherwise hide the '=' from
    // it.
    for (QChar &character : cell)
        if (character.category() == QChar::Other_Control)
            character = u' ';
    if (startsLikeFormula(cell))
        cell.prepend(FORMULA_GUARD);
    return cell;
}

QString csvField(const QString &text)
{
    return csvField(text, CSV_SEPARATOR);
}

QString csvField(const QString &text, QChar separator)
{
    const QString cell = guardedCellText(text);
    // Line breaks need no test, since the guard has turned them into spaces.
    if (cell.contains(separator) || cell.contains(QUOTE))
        return quoted(cell);
    return cell;
}

QString clipboardCell(const QString &text)
{
    const QString cell = guardedCellText(text);
    if (cell.startsWith(QUOTE))
        return quoted(cell);
    return cell;
}

QString unguardedCellText(const QString &text)
{
    // "'=1" becomes "=1", while "'abc" keeps its apostrophe.
    if (text.size() >= 2 && text.front() == FORMULA_GUARD && startsLikeFormula(text.mid(1)))
        return text.mid(1);
    return text;
}

} // namespace core
