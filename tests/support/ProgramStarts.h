#pragma once
// Real starts of the program for tests: each one offscreen, optionally in a
// private network of its own, and ended when the test is over.

#include <QFile>
#include <QProcess>
#include <QString>

#include <memory>
#include <vector>

inline QString programPath()
{
    return qEnvironmentVariable("PELLAR_BUILD_DIR") + QStringLiteral("/pellar-udp");
}

// Whether the process has a UDP socket bound to port 33333 (0x8235) in its
// own network namespace.
inline bool listensOn33333(qint64 pid)
{
    QFile table(QStringLiteral("/proc/%1/net/udp").arg(pid));
    return table.open(QIODevice::ReadOnly) && table.readAll().contains(":8235 ");
}

class ProgramStarts
{
public:
    ProgramStarts() = default;
    ProgramStarts(const ProgramStarts &) = delete;
    ProgramStarts &operator=(const ProgramStarts &) = delete;
    ~ProgramStarts()
    {
        for (auto &process : m_started) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(3000);
            }
        }
    }

    // isolated: in a network namespace of its own (scripts/in-netns), so
    // that it binds its port whatever other starts hold. Null if it did not
    // start.
    QProcess *start(const QString &program, QProcessEnvironment environment, bool isolated)
    {
        auto process = std::make_unique<QProcess>();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process->setProcessEnvironment(environment);
        if (isolated)
            process->start(QStringLiteral(PELLAR_SOURCE_DIR "/scripts/in-netns"), {program});
        else
            process->start(program, {});
        if (!process->waitForStarted())
            return nullptr;
        m_started.push_back(std::move(process));
        return m_started.back().get();
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_started;
};
