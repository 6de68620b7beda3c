#include "BurstSender.h"

#include "core/message/UnitMessage.h"

#include <netinet/in.h>

#include <cstdio>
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
    if (m_thread.joinable())
        m_thread.join();
}

void BurstSender::start()
{
    m_thread = std::thread([this] { send(); });
}

std::string BurstSender::unitName(std::size_t sequence)
{
    char name[16];
    std::snprintf(name, sizeof name, "UNIT-%07zu", sequence);
    return name;
}

void BurstSender::send()
{
    // Made before the clock starts: the burst itself is only sendto calls.
    std::vector<core::Bytes> messages;
    messages.reserve(m_datagrams);
    for (std::size_t i = 0; i < m_datagrams; ++i) {
        const std::string name = unitName(i);
        messages.push_back(core::buildMessage(
            core::MSG_DISCOVER, std::span(reinterpret_cast<const std::uint8_t *>(name.data()), name.size())));
    }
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
