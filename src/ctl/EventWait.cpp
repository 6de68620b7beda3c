/*
 * Lets a timer or finish() end one event loop, with m_finished telling which it was.
 */
#include "ctl/EventWait.h"

#include <QTimer>

namespace ctl {

bool EventWait::run(std::chrono::milliseconds limit)
{
    // quit() does nothing to a loop not yet running, so this flag carries an early finish().
    if (m_finished)
        return true;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &m_loop, &QEventLoop::quit);
    deadline.start(limit);
    m_loop.exec();
    return m_finished;
}

void EventWait::finish()
{
    m_finished = true;
    m_loop.quit();
}

} // namespace ctl
