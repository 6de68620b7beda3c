#pragma once
// The flood's senders as processes of their own (this program started with
// --sender), so that their work and memory stay out of the figures of the
// process that runs the windows.

#include "FloodSender.h"

#include <QProcess>

#include <memory>
#include <vector>

namespace flood {

class SenderProcesses final
{
public:
    static constexpr const char *SENDER_ARGUMENT = "--sender";

    SenderProcesses(int count, int seconds);
    bool finished() const;
    // What they sent, summed; only once they have finished.
    SentCounts sent() const;

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace flood
