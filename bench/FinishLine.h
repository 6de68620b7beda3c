#pragma once
// Where a drain ends, stamped by the receiving thread itself, so that the
// benchmark need not look (a thread that looks often takes time from the
// receiver on a machine with few cores). The receiver adds what it has handed
// on and passes the line whenever it is about to do something else; its first
// pass once the target is reached stamps the end.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>

namespace bench {

class FinishLine final
{
public:
    using Clock = std::chrono::steady_clock;

    // Benchmark, before the receiver is let go.
    void reset(std::size_t target);
    // Receiver.
    void add(std::size_t datagrams) { m_count.fetch_add(datagrams, std::memory_order_relaxed); }
    void pass();
    // Benchmark: the end, or nothing if it did not come within `timeout`.
    std::optional<Clock::time_point> waitEnd(std::chrono::milliseconds timeout);

private:
    std::atomic<std::size_t> m_target{0};
    std::atomic<std::size_t> m_count{0};
    std::atomic<bool> m_stamped{true};
    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::optional<Clock::time_point> m_end;
};

} // namespace bench
