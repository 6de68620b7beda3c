#include "core/text/SpreadsheetCell.h"

#include "core/text/InvisibleCharacters.h"

namespace core {
namespace {

constexpr QChar FORMULA_GUARD = u'\'';
constexpr QChar CSV_SEPARATOR = u',';
constexpr QChar QUOTE = u'"';
const QString FORMULA_STARTS = QStringLiteral("=+-@\t\r");

// A spreadsheet passes over blanks and invisible characters before a
// formula's first character.
bool startsLikeFormula(QStringView text)
{
    for (qsizetype at = 0; at < text.size(); ++at) {
        const QChar character = text[at];
        char32_t codePoint = character.unicode();
        if (character.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
            codePoint = QChar::surrogateToUcs4(character, text[++at]);
        if (codePoint == U' ' || isInvisibleCharacter(codePoint))
            continue;
        return FORMULA_STARTS.contains(character);
    }
    return false;
}

// A cell that starts like a formula, or would once its apostrophes in front
// were taken back as guards: guarded, the guard taken back gives the cell
// itself ("'=1" is written "''=1").
bool needsGuard(QStringView cell)
{
    qsizetype apostrophes = 0;
    while (apostrophes < cell.size() && cell[apostrophes] == FORMULA_GUARD)
        ++apostrophes;
    return startsLikeFormula(cell.sliced(apostrophes));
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
    for (QChar &character : cell)
        if (character.category() == QChar::Other_Control)
            character = u' ';
    if (needsGuard(cell))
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
    if (text.startsWith(FORMULA_GUARD) && needsGuard(QStringView(text).sliced(1)))
        return text.sliced(1);
    return text;
}

} // namespace core
