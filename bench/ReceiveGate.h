#pragma once
// Holds receivers back while the benchmark fills their socket's queue, and
// lets them all go at one moment. A receiver waits on it before its first
// read; the listener's source asks it before every wait and every read.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace bench {

class ReceiveGate final
{
public:
    void open();
    // Returns only once no read that began while the gate was open is still
    // running, so that nothing sent after it is read before the next open().
    void close();

    // Waits until the gate opens or `interrupted` is set (followed by
    // wakeWaiters()); false if neither happened within `limit`.
    bool waitOpen(std::chrono::milliseconds limit, const std::atomic<bool> &interrupted);
    void waitOpen();
    void wakeWaiters();

    // Runs `read` while the gate is open and holds it open meanwhile; returns
    // `closed` without running it when the gate is closed.
    template<typename Read, typename Result> Result whileOpen(Read read, Result closed)
    {
        const std::lock_guard lock(m_mutex);
        return m_open ? read() : closed;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

} // namespace bench
