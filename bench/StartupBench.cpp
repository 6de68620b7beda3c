/*
 * Runs each program as a child process and takes its start-up time from two nanosecond stamps
 * found in the child's standard output. Every start gets a fresh temporary home and must exit by
 * itself with code 0; a failed start or a missing stamp throws and ends the whole measurement.
 */
#include "StartupBench.h"

#include "BesideBenchmark.h"

#include "ui/shell/FirstPaint.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <stdexcept>
#include <string>

namespace bench {
namespace {

constexpr int START_TIMEOUT_MS = 30'000;

qint64 stampIn(const QString &output, const QString &name)
{
    // The multiline option lets ^ and $ match at each line, so a stamp is found among other
    // output. The name enters the pattern unescaped and must hold no special characters.
    const QRegularExpression line(QLatin1Char('^') + name + QStringLiteral(": (\\d+)$"),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(output);
    if (!match.hasMatch())
        throw std::runtime_error("a start printed no " + name.toStdString() + ": " + output.toStdString());
    return match.captured(1).toLongLong();
}

double startupMs(const QString &program, const QStringList &arguments = {})
{
    // Declared before the process, so it is destroyed after it: the folders outlast the child that
    // uses them.
    QTemporaryDir home;
    if (!home.isValid() || !QDir(home.path()).mkdir(QStringLiteral("runtime")))
        throw std::runtime_error("cannot make the folders of a start");
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    // The XDG specification wants the runtime folder open to its owner alone, mode 0700.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QString::fromLatin1(ui::FIRST_PAINT_VARIABLE), QStringLiteral("1"));
    QProcess start;
    start.setProcessEnvironment(environment);
    start.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    start.start(QStringLiteral(PELLAR_SOURCE_DIR "/scripts/in-netns"),
                QStringList{besideBenchmark("pellar-exec-stamp"), program} + arguments);
    // The limit covers the whole run up to the exit, not just the first paint. The exit code means
    // something only after a normal exit, so that is tested first.
    if (!start.waitForFinished(START_TIMEOUT_MS) || start.exitStatus() != QProcess::NormalExit || start.exitCode() != 0)
        throw std::runtime_error("a start of " + program.toStdString() + " failed");
    const QString output = QString::fromUtf8(start.readAllStandardOutput());
    // Subtracted as integers before the conversion to double; 120,000,000 ns apart gives 120 ms.
    return double(stampIn(output, QStringLiteral("first_paint_ns")) - stampIn(output, QStringLiteral("exec_ns"))) / 1e6;
}

} // namespace

StartupFigures measureStartups(int starts)
{
    StartupFigures figures;
    for (int i = 0; i < starts; ++i) {
        figures.programMs.push_back(startupMs(besideBenchmark("pellar-udp")));
        figures.floorMs.push_back(startupMs(besideBenchmark("pellar-startup-floor")));
        figures.textFloorMs.push_back(startupMs(besideBenchmark("pellar-startup-floor"), {QStringLiteral("--text")}));
    }
    return figures;
}

} // namespace bench
