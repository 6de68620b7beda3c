/*
 * Finds a program in the folders it was given, runs it to its end or to a limit, and returns what
 * it wrote together with how it ended. The run goes through fixed stages: look up the path, start,
 * wait in short slices while draining output, then tell an abnormal end from a normal one. One
 * deadline covers both start and run, and the output limit counts both streams together. Each
 * early return leaves its reason in why.
 */
#include "core/diagnosis/SystemPrograms.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <windows.h>

namespace core {
namespace {

using Clock = std::chrono::steady_clock;

// How long one wait for output may last, so that the limits are looked at.
constexpr int READ_WAIT_MS = 50;

// Rounded up, so 0 means the deadline has really come: 0.3 ms left gives 1. A late call gives 0
// and not a negative number, which QProcess would take as waiting without end.
int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

} // namespace

// The system folder (C:\Windows\System32), where netsh and its kind live.
const std::vector<std::string> &SystemPrograms::systemFolders()
{
    static const std::vector<std::string> folders = [] {
        wchar_t folder[MAX_PATH] = {};
        // A return of 0 is a failure, and a buffer that is too small gives the size needed, so
        // both leave the list empty and run() then finds no program.
        const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            return std::vector<std::string>{};
        return std::vector<std::string>{
            QDir::fromNativeSeparators(QString::fromWCharArray(folder, int(length))).toStdString()};
    }();
    return folders;
}

// Through QProcess, which starts the program without a shell. What it
// started in turn is not stopped with it: Windows keeps no process group
// that a kill reaches.
ProgramRun SystemPrograms::run(const std::string &name, const std::vector<std::string> &arguments) const
{
    ProgramRun run;
    QString path;
    // The first match wins, by folder order and then the bare name before the one with .exe; later
    // candidates are still looked at but cannot replace it.
    for (const std::string &folder : m_folders) {
        for (const QString &candidate :
             {QString::fromStdString(folder + '/' + name), QString::fromStdString(folder + '/' + name + ".exe")}) {
            const QFileInfo file(candidate);
            if (path.isEmpty() && file.isFile() && file.isExecutable())
                path = candidate;
        }
    }
    if (path.isEmpty()) {
        run.why = name + " is in none of " + foldersText(m_folders);
        return run;
    }
    QStringList words;
    for (const std::string &argument : arguments)
        words << QString::fromLocal8Bit(argument.data(), qsizetype(argument.size()));

    QProcess process;
    // A program that asks for input reads an end of file at once instead of waiting until the
    // deadline.
    process.setStandardInputFile(QProcess::nullDevice());
    const Clock::time_point deadline = Clock::now() + m_timeLimit;
    process.start(path, words);
    if (!process.waitForStarted(remainingMs(deadline))) {
        run.state = ProgramRun::State::NotStarted;
        run.why = name + " could not be started: " + process.errorString().toStdString();
        return run;
    }
    // Waiting after the kill lets the process be gone before the QProcess is destroyed. Output
    // gathered so far stays in the result.
    const auto stop = [&](ProgramRun::State state, const std::string &why) {
        process.kill();
        process.waitForFinished();
        run.state = state;
        run.why = name + ' ' + why;
        return run;
    };
    const auto collect = [&] {
        run.output += process.readAllStandardOutput().toStdString();
        run.errors += process.readAllStandardError().toStdString();
    };
    while (process.state() != QProcess::NotRunning) {
        const int left = remainingMs(deadline);
        if (left == 0)
            return stop(ProgramRun::State::TooSlow, "did not end within " + durationText(m_timeLimit));
        // The result is not needed, as the loop tests the state itself. With 20 ms left the wait
        // is 20, with 400 it is 50.
        process.waitForFinished(std::min(left, READ_WAIT_MS));
        collect();
        if (run.output.size() + run.errors.size() > m_outputLimit)
            return stop(ProgramRun::State::TooMuch, "wrote more than " + sizeText(m_outputLimit));
    }
    // Takes what a program wrote that had already ended before the loop was entered, so the limit
    // is checked once more too.
    collect();
    if (run.output.size() + run.errors.size() > m_outputLimit)
        return stop(ProgramRun::State::TooMuch, "wrote more than " + sizeText(m_outputLimit));
    if (process.exitStatus() == QProcess::CrashExit) {
        run.state = ProgramRun::State::Killed;
        run.why = name + " ended abnormally (exit code " + std::to_string(process.exitCode()) + ')';
        return run;
    }
    run.state = ProgramRun::State::Ended;
    run.exitCode = process.exitCode();
    return run;
}

} // namespace core
