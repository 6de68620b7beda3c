/*
 * Runs copies of the current program as senders and adds up the counts they print. The caller must
 * keep the event loop running until finished() holds, then call sent() once.
 */
#include "SenderProcesses.h"

#include <QCoreApplication>

#include <algorithm>

namespace flood {

SenderProcesses::SenderProcesses(int count, int seconds)
{
    for (int index = 0; index < count; ++index) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QCoreApplication::applicationFilePath(),
                       {QString::fromLatin1(SENDER_ARGUMENT), QString::number(index), QString::number(count),
                        QString::number(seconds)});
        m_processes.push_back(std::move(process));
    }
}

bool SenderProcesses::finished() const
{
    // A process that failed to start also counts as finished; sent() then throws on its empty
    // report.
    return std::all_of(m_processes.begin(), m_processes.end(),
                       [](const auto &process) { return process->state() == QProcess::NotRunning; });
}

SentCounts SenderProcesses::sent() const
{
    SentCounts sum;
    // Reading empties the output, so a second call would find nothing to parse and throw.
    for (const auto &process : m_processes)
        sum += SentCounts::fromLine(process->readAllStandardOutput().trimmed().toStdString());
    return sum;
}

} // namespace flood
