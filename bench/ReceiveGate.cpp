#include "ReceiveGate.h"

namespace bench {

void ReceiveGate::open()
{
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
    }
    m_changed.notify_all();
}

void ReceiveGate::close()
{
    const std::lock_guard lock(m_mutex);
    m_open = false;
}

bool ReceiveGate::waitOpen(std::chrono::milliseconds limit, const std::atomic<bool> &interrupted)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_open || interrupted.load(); });
}

void ReceiveGate::waitOpen()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_open; });
}

void ReceiveGate::wakeWaiters()
{
    // Under the lock: a waiter between its test and its sleep would miss it.
    {
        const std::lock_guard lock(m_mutex);
    }
    m_changed.notify_all();
}

} // namespace bench
