/*
 * Runs the unit simulator as a child process and gathers what it prints. Starting blocks until the
 * output reports readiness; stopping sends a signal and waits for the exit code; destruction kills
 * what still runs. Output is taken from the pipes while waiting for readiness and after waiting
 * for the exit. The state file lies in the object's own folder, and the simulator is told of it
 * only by startWithStateFile().
 */
#include "UnitSimProcess.h"

#include <QDeadlineTimer>
#include <QFile>

#include <signal.h>

QString unitSimPath()
{
    return qEnvironmentVariable("PELLAR_BUILD_DIR") + QStringLiteral("/unit-sim");
}

namespace {

const QString STATE_FILE_NAME = QStringLiteral("units.state");

} // namespace

QHash<QString, QString> UnitSimProcess::state() const
{
    QHash<QString, QString> state;
    QFile file(m_folder.filePath(STATE_FILE_NAME));
    if (!file.open(QIODevice::ReadOnly))
        return state;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const auto equals = line.indexOf('=');
        // Skips lines without "=" (-1) or without a key (0). Only the first "=" separates: "a=b=c"
        // gives "b=c" for "a".
        if (equals > 0)
            state.insert(QString::fromLatin1(line.left(equals)), QString::fromLatin1(line.mid(equals + 1)));
    }
    return state;
}

UnitSimProcess::~UnitSimProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(UNIT_SIM_WAIT_MS);
    }
}

void UnitSimProcess::collect()
{
    m_output += QString::fromUtf8(m_process.readAllStandardOutput());
    m_errors += QString::fromUtf8(m_process.readAllStandardError());
}

bool UnitSimProcess::start(const QStringList &arguments)
{
    m_process.start(unitSimPath(), arguments);
    if (!m_process.waitForStarted(UNIT_SIM_WAIT_MS))
        return false;
    // One limit for the whole loop, however many pieces the output comes in.
    const QDeadlineTimer deadline(UNIT_SIM_WAIT_MS);
    while (!m_output.contains(QStringLiteral(" ready: "))) {
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return false;
        m_process.waitForReadyRead(int(deadline.remainingTime()));
        collect();
    }
    return true;
}

bool UnitSimProcess::startWithStateFile(const QStringList &arguments)
{
    return m_folder.isValid()
           && start(arguments + QStringList{QStringLiteral("--state-file"), m_folder.filePath(STATE_FILE_NAME)});
}

int UnitSimProcess::stop(int signal)
{
    // A process that has ended has no id: kill(0) would signal the test itself.
    if (m_process.state() == QProcess::Running)
        ::kill(pid_t(m_process.processId()), signal);
    return waitForExit();
}

// Gives -1 for a time-out and for an end by a signal, so neither passes for an exit code of 0.
int UnitSimProcess::waitForExit()
{
    // waitForFinished() says false for a process that has already ended.
    const bool finished = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(UNIT_SIM_WAIT_MS);
    collect();
    if (!finished || m_process.exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process.exitCode();
}
