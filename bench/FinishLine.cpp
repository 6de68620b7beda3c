/*
 * Counts datagrams without a lock and takes the mutex in pass() only once the target seems
 * reached; the pass that stamps the end then wakes the benchmark in waitEnd().
 */
#include "FinishLine.h"

namespace bench {

void FinishLine::reset(std::size_t target)
{
    const std::lock_guard lock(m_mutex);
    m_end.reset();
    m_count = 0;
    m_target = target;
    m_stamped = false;
}

void FinishLine::pass()
{
    if (m_stamped.load(std::memory_order_relaxed)
        || m_count.load(std::memory_order_relaxed) < m_target.load(std::memory_order_relaxed))
        return;
    // Read before the mutex is asked for, so that waiting for it does not lengthen the measured
    // drain.
    const auto now = Clock::now();
    {
        // Again under the lock: a reset may have come between.
        const std::lock_guard lock(m_mutex);
        if (m_stamped || m_count < m_target)
            return;
        m_end = now;
        m_stamped = true;
    }
    m_ended.notify_all();
}

std::optional<FinishLine::Clock::time_point> FinishLine::waitEnd(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    m_ended.wait_for(lock, timeout, [&] { return m_end.has_value(); });
    return m_end;
}

} // namespace bench
