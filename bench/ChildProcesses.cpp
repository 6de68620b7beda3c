/*
 * Starts and ends child processes through QProcess and turns a failure or a timeout into a
 * std::runtime_error, so callers need no checks of their own.
 */
#include "ChildProcesses.h"

#include "BesideBenchmark.h"

#include <QFile>

#include <stdexcept>

namespace bench {

void startChecked(QProcess &process, const QString &program, const QStringList &arguments)
{
    process.start(program, arguments);
    if (!process.waitForStarted())
        throw std::runtime_error("cannot start " + program.toStdString());
}

void endChecked(QProcess &process)
{
    // A request to end, not a kill: drainCtlWatch() still reads the summary its child leaves on
    // standard error.
    process.terminate();
    if (!process.waitForFinished(END_TIMEOUT_MS))
        throw std::runtime_error("a pellar-ctl or unit-sim did not end");
}

void startSimulatedUnits(QProcess &simulator, const QTemporaryDir &folder, std::size_t units)
{
    // The simulator writes its state file once every unit listens.
    const QString stateFile = folder.filePath(QStringLiteral("units"));
    simulator.setStandardOutputFile(QProcess::nullDevice());
    simulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startChecked(simulator, besideBenchmark("unit-sim"),
                 {QStringLiteral("--units"), QString::number(units), QStringLiteral("--state-file"), stateFile});
    // The file must not exist beforehand, or the wait would end at once; a fresh temporary folder
    // sees to that.
    if (!waitFor([&] { return QFile::exists(stateFile); }, START_TIMEOUT))
        throw std::runtime_error("the unit simulator did not start");
}

} // namespace bench
