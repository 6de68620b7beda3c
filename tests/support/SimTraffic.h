#pragma once
// What a unit simulator received, read from its output: one RECV line per
// datagram, "hh:mm:ss.mmm  RECV  sender -> recipients  what | hex", where the
// recipients are "UNIT-2 127.0.0.3" for a unit's own address, or an address
// and whom it reached: "255.255.255.255 > all".

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTime>

struct Received {
    QTime at;
    QString sender;    // address:port
    QString to;        // "255.255.255.255" for a broadcast, else the unit's name
    QString toAddress; // the address it was sent to
    QString hex;       // "7B C8 7D"
};

// The RECV lines among the simulator's whole lines.
inline QList<Received> receivedDatagrams(const QByteArray &output)
{
    QList<Received> datagrams;
    for (const QByteArray &line : output.split('\n')) {
        const QString lineText = QString::fromLatin1(line);
        if (lineText.contains(QLatin1String("  RECV  "))) {
            const QStringList words = lineText.simplified().split(u' ');
            const bool toUnit = words.value(5) != QLatin1String(">");
            datagrams.append({QTime::fromString(words.value(0), QStringLiteral("hh:mm:ss.zzz")), words.value(2),
                              words.value(4), words.value(toUnit ? 5 : 4),
                              lineText.section(QLatin1String(" | "), 1).trimmed()});
        }
    }
    return datagrams;
}
