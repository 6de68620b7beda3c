#pragma once
// pellar-ctl running beside a test: whether it listens yet, and watch in the
// background until the test stops it.

#include "CtlRun.h"

#include <signal.h>

#include <QFile>
#include <QProcess>

#include <functional>

// Whether port 33333 is bound in the network the process sees.
inline bool listenPortBound(qint64 pid)
{
    QFile table(QStringLiteral("/proc/%1/net/udp").arg(pid));
    return table.open(QIODevice::ReadOnly) && table.readAll().contains(":8235 ");
}

// pellar-ctl watch running in the background.
class Watcher final
{
public:
    using SetUp = std::function<void(QProcess &)>;
    explicit Watcher(const QStringList &arguments, const SetUp &setUp = {})
    {
        if (setUp)
            setUp(m_process);
        m_process.start(ctlPath(), QStringList{"watch"} + arguments);
    }
    ~Watcher()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    bool listening() { return listenPortBound(m_process.processId()); }
    QList<QByteArray> lines()
    {
        m_output += m_process.readAllStandardOutput();
        QList<QByteArray> lines = m_output.split('\n');
        lines.removeLast(); // after the last line break: an unfinished line, or nothing
        return lines;
    }
    // Signals it and waits for its end: the exit code, -1 when it did not end.
    int stop(int signal)
    {
        ::kill(pid_t(m_process.processId()), signal);
        if (!m_process.waitForFinished(CTL_WAIT_MS) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }
    QByteArray errors() { return m_process.readAllStandardError(); }
    // Waits for an end it came to by itself: the exit code, -1 when it did
    // not end or crashed.
    int waitForEnd()
    {
        if (!m_process.waitForFinished(CTL_WAIT_MS) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }

private:
    QProcess m_process;
    QByteArray m_output;
};
