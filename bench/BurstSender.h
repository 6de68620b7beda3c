#pragma once
// One sender that sends a burst of discovery answers to the listening port
// over loopback as fast as it can, on a thread of its own. Each answer's name
// carries its sequence number (NumberedAnswers.h).

#include "core/net/DatagramSocket.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <thread>

namespace bench {

using Clock = std::chrono::steady_clock;

class BurstSender final
{
public:
    explicit BurstSender(std::size_t datagrams);
    ~BurstSender();
    BurstSender(const BurstSender &) = delete;
    BurstSender &operator=(const BurstSender &) = delete;

    void start();
    bool finished() const { return m_finished.load(); }
    // Waits for the sending thread to end; the figures below are valid after.
    void join();
    Clock::time_point startedAt() const { return m_startedAt; }
    std::size_t refused() const { return m_refused; }

private:
    void send();

    const std::size_t m_datagrams;
    core::DatagramSocket m_socket;
    std::thread m_thread;
    Clock::time_point m_startedAt;
    std::size_t m_refused = 0;
    std::atomic<bool> m_finished{false};
};

} // namespace bench
