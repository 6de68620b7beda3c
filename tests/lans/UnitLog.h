#pragma once
// What a simulated unit on a test LAN has received, read from the log its
// simulator writes: one RECV line per datagram, "hh:mm:ss.mmm  RECV  sender ->
// recipients  what | hex".

#include "SimTraffic.h"

#include <QFile>

#include <stdexcept>

namespace lantest {

class UnitLog final
{
public:
    // The log of the unit with this id, as scripts/two-lans names it.
    explicit UnitLog(const QString &unitId)
        : m_path(qEnvironmentVariable(("UNIT_" + unitId.toUpper() + "_LOG").toLatin1().constData()))
    {
        if (m_path.isEmpty())
            throw std::runtime_error("no log for unit " + unitId.toStdString() + "; run under scripts/two-lans");
    }

    // Datagrams received since the last call (or since the unit started).
    QList<Received> received()
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        file.seek(m_read);
        const QByteArray text = file.readAll();
        // Only whole lines; the rest is read next time.
        const qsizetype end = text.lastIndexOf('\n') + 1;
        m_read += end;
        return receivedDatagrams(text.left(end));
    }

private:
    QString m_path;
    qint64 m_read = 0;
};

} // namespace lantest
