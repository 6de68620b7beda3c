/*
 * Replaces socket polling with a timed wait on a condition variable: a wait sleeps until its limit
 * passes or a wake from another thread sets the flag that both guard with the mutex.
 */
#include "NeverReadySource.h"

#include <condition_variable>
#include <mutex>

namespace fuzzinput {
namespace {

class NeverReadySource final : public core::DatagramSource
{
public:
    explicit NeverReadySource(std::uint16_t port)
        : m_port(port)
    {
    }

    Wait wait(std::chrono::milliseconds limit) override
    {
        std::unique_lock lock(m_lock);
        const bool woken = m_wakeUp.wait_for(lock, limit, [this] { return m_woken; });
        // Clearing the flag under the lock spends the wake. A wake that came before the wait ends
        // it at once, and several count as one.
        m_woken = false;
        return woken ? Wait::Woken : Wait::TimedOut;
    }

    void wake() override
    {
        {
            const std::lock_guard lock(m_lock);
            m_woken = true;
        }
        m_wakeUp.notify_all();
    }

    long read(std::span<core::ReceiveSlot>) override { return 0; }
    std::uint16_t port() const override { return m_port; }

private:
    const std::uint16_t m_port;
    std::mutex m_lock;
    std::condition_variable m_wakeUp;
    bool m_woken = false;
};

} // namespace

std::unique_ptr<core::DatagramSource> openNeverReadySource(std::uint16_t port)
{
    return std::make_unique<NeverReadySource>(port);
}

} // namespace fuzzinput
