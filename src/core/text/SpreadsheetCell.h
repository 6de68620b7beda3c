#pragma once
// Cells that a spreadsheet will read: CSV files and the tab-separated text
// put on the clipboard to be pasted into one. A unit name is whatever a
// device on the network chose to send, and a spreadsheet runs a cell that
// starts like a formula (CWE-1236). One rule for every export:
//  1. every control character becomes a space, so that no cell is split,
//     cut short or made to start with an invisible character;
//  2. a cell whose first character other than a space is '=', '+', '-' or
//     '@' gets an apostrophe in front, which spreadsheets take as "text".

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
// back: one leading apostrophe before a formula's first character.
QString unguardedCellText(const QString &text);

} // namespace core
