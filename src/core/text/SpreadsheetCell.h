#pragma once
// Cells that a spreadsheet will read: CSV files and the tab-separated text
// put on the clipboard to be pasted into one. A unit name is whatever a
// device on the network chose to send, and a spreadsheet runs a cell that
// starts like a formula (CWE-1236). One rule for every export:
//  1. every control character becomes a space, so that no cell is split,
//     cut short or made to start with an invisible character;
//  2. a cell whose first character other than a space or an invisible
//     character (core/text/InvisibleCharacters.h) is '=', '+', '-', '@', a
//     tab or a CR gets an apostrophe in front, which spreadsheets take as
//     "text"; so does one that starts with apostrophes before such a
//     character, so that the guard taken back gives the cell exactly.
// Any other character stays as it is: a host name's no-break space reaches
// the file, and a plan read from it sends the name it was read as.

#include <QString>

namespace core {

QString guardedCellText(const QString &text);

// One CSV field (RFC 4180, comma-separated): the guarded text, quoted when it
// holds a comma or a quote.
QString csvField(const QString &text);
// The same for a file whose cells are separated by another character (';'
// or a tab, as some spreadsheets write).
QString csvField(const QString &text, QChar separator);

// One cell of tab-separated clipboard text: the guarded text, quoted when it
// would begin with a quote, since a spreadsheet would take it for a quoted
// field that swallows the cells after it.
QString clipboardCell(const QString &text);

// The guard taken back, for files that went through a spreadsheet and come
// back: one leading apostrophe before a cell that rule 2 guards.
QString unguardedCellText(const QString &text);

} // namespace core
