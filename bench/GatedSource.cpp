/*
 * Puts a gate and a finish line in front of the real bound source, so that the receiving thread
 * reaches the socket only while the gate is open. Waits and reads pass the finish line first and
 * ask the gate second. A read adds its datagrams afterwards, so the end is stamped by the call
 * that follows the last read.
 */
#include "GatedSource.h"

#include <atomic>

namespace bench {
namespace {

class GatedSource final : public core::DatagramSource
{
public:
    GatedSource(std::unique_ptr<core::DatagramSource> real, ReceiveGate &gate, FinishLine &finish)
        : m_real(std::move(real))
        , m_gate(gate)
        , m_finish(finish)
    {
    }

    Wait wait(std::chrono::milliseconds limit) override
    {
        m_finish.pass();
        if (!m_gate.waitOpen(limit, m_woken))
            return Wait::TimedOut;
        if (m_woken)
            return Wait::Woken;
        return m_real->wait(limit);
    }

    void wake() override
    {
        // Set before the waiters are woken, because the gate's wait tests it. Nothing clears it,
        // so later waits return Woken at once.
        m_woken = true;
        m_gate.wakeWaiters();
        m_real->wake();
    }

    long read(std::span<core::ReceiveSlot> slots) override
    {
        m_finish.pass();
        const long read = m_gate.whileOpen([&] { return m_real->read(slots); }, 0L);
        if (read > 0)
            m_finish.add(std::size_t(read));
        return read;
    }

    std::uint16_t port() const override { return m_real->port(); }
    std::optional<std::uint64_t> systemDrops() const override { return m_real->systemDrops(); }

private:
    const std::unique_ptr<core::DatagramSource> m_real;
    ReceiveGate &m_gate;
    FinishLine &m_finish;
    std::atomic<bool> m_woken{false};
};

} // namespace

core::ListeningEndpoint::SourceFactory gatedSourceFactory(ReceiveGate &gate, FinishLine &finish)
{
    return [&gate, &finish](std::uint16_t port) {
        return std::make_unique<GatedSource>(core::openBoundSource(port), gate, finish);
    };
}

} // namespace bench
