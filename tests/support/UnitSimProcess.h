#pragma once
// build/unit-sim as a child process of a test: started with the test's
// arguments, ready once it says so, and killed when the test is over.

#include "SimTraffic.h"

#include <QHash>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>

inline constexpr int UNIT_SIM_WAIT_MS = 5000;

class UnitSimProcess final
{
public:
    UnitSimProcess() = default;
    UnitSimProcess(const UnitSimProcess &) = delete;
    UnitSimProcess &operator=(const UnitSimProcess &) = delete;
    ~UnitSimProcess();

    // True once the simulator has printed its ready line: its socket is bound
    // and every state file is written.
    bool start(const QStringList &arguments);
    // The same with a --state-file of its own, which state() reads.
    bool startWithStateFile(const QStringList &arguments);
    // Sends the signal and waits for the end; the exit code, or -1 after a
    // crash or time-out.
    int stop(int signal = SIGTERM);
    int waitForExit();

    QString output() const { return m_output; }
    QString errors() const { return m_errors; }
    // The state file's key=value lines as they are now; empty without one.
    QHash<QString, QString> state() const;
    // The datagrams its log shows it received, up to now.
    QList<Received> received() const { return receivedDatagrams(m_output.toLatin1()); }

private:
    void collect();

    QTemporaryDir m_folder;
    QProcess m_process;
    QString m_output;
    QString m_errors;
};

QString unitSimPath();
