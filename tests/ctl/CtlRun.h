#pragma once
// Runs the real build/pellar-ctl as a child process, as a script would.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

inline constexpr int CTL_WAIT_MS = 20000;

inline QString ctlPath()
{
    return qEnvironmentVariable("PELLAR_BUILD_DIR") + QStringLiteral("/pellar-ctl");
}

struct CtlResult {
    int exitCode = -1; // -1: it crashed or did not end in time
    QByteArray output;
    QByteArray errors;

    QJsonObject json() const { return QJsonDocument::fromJson(output).object(); }
    // For QVERIFY2: what it printed.
    QByteArray said() const { return "exit " + QByteArray::number(exitCode) + "\n" + output + errors; }
};

// Waits for a started pellar-ctl to end, and takes what it wrote.
inline CtlResult finishedCtl(QProcess &process)
{
    CtlResult result;
    if (!process.waitForFinished(CTL_WAIT_MS)) {
        process.kill();
        process.waitForFinished();
    } else if (process.exitStatus() == QProcess::NormalExit) {
        result.exitCode = process.exitCode();
    }
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    return result;
}

// program: pellar-ctl, or one that runs it (as strace does), in the test's
// environment unless another is given.
inline CtlResult runCtlWith(const QString &program, const QStringList &arguments,
                            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    return finishedCtl(process);
}

inline CtlResult runCtl(const QStringList &arguments)
{
    return runCtlWith(ctlPath(), arguments);
}

// The strings of a JSON array of its output, in order.
inline QStringList texts(const QJsonArray &array)
{
    QStringList list;
    for (const QJsonValue &value : array)
        list << value.toString();
    return list;
}
