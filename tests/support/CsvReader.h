#pragma once
// A strict RFC 4180 reader for tests: every record ends in CRLF, a field is
// either plain (no comma, quote, CR or LF) or quoted with its quotes doubled,
// and every record has as many fields as the first. Anything else raises, so
// that a slip of the writer cannot read back as what was meant.

#include <QList>
#include <QString>
#include <QStringList>

#include <stdexcept>

inline QList<QStringList> readCsv(const QString &text)
{
    QList<QStringList> records;
    QStringList record;
    qsizetype at = 0;
    const qsizetype end = text.size();
    const auto fail = [&](const char *what) {
        throw std::runtime_error(QStringLiteral("CSV record %1, character %2: %3")
                                     .arg(records.size() + 1)
                                     .arg(at)
                                     .arg(QLatin1String(what))
                                     .toStdString());
    };
    const auto is = [&](qsizetype i, char c) { return i < end && text[i] == QLatin1Char(c); };
    while (at < end) {
        QString field;
        if (is(at, '"')) {
            for (++at;; ++at) {
                if (at >= end)
                    fail("a quoted field is not closed");
                if (is(at, '"')) {
                    if (!is(at + 1, '"'))
                        break;
                    ++at;
                }
                field += text[at];
            }
            ++at;
        } else {
            for (; at < end && !is(at, ',') && !is(at, '\r') && !is(at, '\n'); ++at) {
                if (is(at, '"'))
                    fail("a quote in a plain field");
                field += text[at];
            }
        }
        record << field;
        if (is(at, ',')) {
            ++at;
            continue;
        }
        if (!is(at, '\r') || !is(at + 1, '\n'))
            fail(at >= end ? "the last record does not end in CRLF" : "a field goes on after its end");
        at += 2;
        if (!records.isEmpty() && record.size() != records.front().size())
            fail("a record with another number of fields than the first");
        records << record;
        record.clear();
    }
    if (!record.isEmpty())
        fail("the last record does not end in CRLF");
    return records;
}
