/*
 * Sends the prepared answers on its own thread and records the start time, the refusals and, last
 * of all, that it is finished.
 */
#include "BurstSender.h"

#include "NumberedAnswers.h"

#include <netinet/in.h>

#include <exception>
#include <vector>

namespace bench {

BurstSender::BurstSender(std::size_t datagrams)
    : m_datagrams(datagrams)
{
}

BurstSender::~BurstSender()
{
    join();
}

void BurstSender::join()
{
    // Lets join() be called twice, by the user and by the destructor, or with no thread started;
    // joining a thread that is not joinable throws.
    if (m_thread.joinable())
        m_thread.join();
}

void BurstSender::start()
{
    m_thread = std::thread([this] { send(); });
}

void BurstSender::send()
{
    // Made before the clock starts: the burst itself is only sendto calls.
    const std::vector<core::Bytes> messages = numberedAnswers(m_datagrams);
    const core::Endpoint listener{htonl(INADDR_LOOPBACK), core::LISTEN_PORT};
    m_startedAt = Clock::now();
    for (const core::Bytes &message : messages) {
        try {
            m_socket.sendTo(listener, message);
        } catch (const std::exception &) {
            ++m_refused;
        }
    }
    m_finished = true;
}

} // namespace bench
