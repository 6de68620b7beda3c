#pragma once
// Outputs held byte for byte to files of tests/ctl/golden/: pellar-ctl's,
// and what the windows write in its formats. PELLAR_WRITE_GOLDEN=1 writes
// the files anew from what the build gives; read each one before
// committing it.

#include "TestBytes.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

inline const QString GOLDEN_DIR = QStringLiteral(PELLAR_SOURCE_DIR "/tests/ctl/golden/");

// Empty when bytes are the golden file's; otherwise where they part, with
// what the build gave kept in the build folder for a diff.
inline QString goldenDifference(const QString &name, const QByteArray &bytes)
{
    QFile golden(GOLDEN_DIR + name);
    if (qEnvironmentVariableIsSet("PELLAR_WRITE_GOLDEN")) {
        if (!golden.open(QIODevice::WriteOnly) || golden.write(bytes) != bytes.size())
            return QStringLiteral("cannot write ") + golden.fileName();
        return {};
    }
    if (!golden.open(QIODevice::ReadOnly))
        return QStringLiteral("no golden file ") + golden.fileName();
    const QByteArray expected = golden.readAll();
    if (bytes == expected)
        return {};
    const QString actualPath = qEnvironmentVariable("PELLAR_BUILD_DIR") + QStringLiteral("/golden-actual-") + name;
    QFile actual(actualPath);
    if (actual.open(QIODevice::WriteOnly))
        actual.write(bytes);
    const QList<QByteArray> expectedLines = expected.split('\n');
    const QList<QByteArray> actualLines = bytes.split('\n');
    qsizetype line = 0;
    while (line < expectedLines.size() && line < actualLines.size() && expectedLines[line] == actualLines[line])
        ++line;
    return QStringLiteral("%1 differs from line %2 on (the build's bytes are in %3):\n  golden: %4\n  build:  %5")
        .arg(name)
        .arg(line + 1)
        .arg(actualPath, QString::fromLatin1(toHex(expectedLines.value(line))),
             QString::fromLatin1(toHex(actualLines.value(line))));
}
