#pragma once
// What a unit simulator received, read from its output: one RECV line per
// datagram, "hh:mm:ss.mmm  RECV  sender -> recipients  what | hex".

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTime>

struct Received {
    QTime at;
    QString sender; // address:port
    QString to;     // "255.255.255.255" for a broadcast, else the unit's name
    QString hex;    // "7B C8 7D"
};

// The RECV lines among the simulator's whole lines.
inline QList<Received> receivedDatagrams(const QByteArray &output)
{
    QList<Received> datagrams;
    for (const QByteArray &line : output.split('\n')) {
        const QString lineText = QString::fromLatin1(line);
        if (lineText.contains(QLatin1String("  RECV  "))) {
            const QStringList words = lineText.simplified().split(u' ');
            datagrams.append({QTime::fromString(words.value(0), QStringLiteral("hh:mm:ss.zzz")), words.value(2),
                              words.value(4), lineText.section(QLatin1String(" | "), 1).trimmed()});
        }
    }
    return datagrams;
}
