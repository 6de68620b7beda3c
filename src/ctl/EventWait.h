#pragma once
// Lets the event loop run, so that received datagrams are handled, until
// whoever watches them says the wait is over or a time limit passes.

#include <QEventLoop>

#include <chrono>

namespace ctl {

class EventWait final
{
public:
    // Runs the event loop until finish() or until the limit has passed;
    // true when finish() ended it. A finish() before run() ends the next
    // run at once.
    bool run(std::chrono::milliseconds limit);
    void finish();

private:
    QEventLoop m_loop;
    bool m_finished = false;
};

} // namespace ctl
