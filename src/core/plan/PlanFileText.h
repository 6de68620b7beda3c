#pragma once
// A plan file's bytes as text. A spreadsheet's plain CSV export is UTF-8
// (with or without a byte-order mark) or, from older versions and on
// Windows, Windows-1252: bytes that are valid UTF-8 throughout are read as
// UTF-8, anything else as Windows-1252. Line breaks pass unchanged, so lines
// count alike in the bytes and the text.

#include <QByteArray>
#include <QString>

namespace core {

struct PlanFileText {
    QString text;
    // A file that says it is UTF-8 (a byte-order mark) yet is not: the
    // line of its first byte that is not, from 1; 0 when none.
    int invalidUtf8Line = 0;
};

PlanFileText planFileText(const QByteArray &bytes);

} // namespace core
