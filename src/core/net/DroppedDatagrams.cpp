#include "core/net/DroppedDatagrams.h"

#include "core/net/ListeningEndpoint.h"

namespace core {

std::optional<std::uint64_t> socketDroppedCount(const ListeningEndpoint &)
{
    // The endpoint does not read the socket's own count yet; until it does,
    // only the queue's drops are known.
    return std::nullopt;
}

std::uint64_t droppedDatagramTotal(const ListeningEndpoint &endpoint)
{
    return socketDroppedCount(endpoint).value_or(0) + endpoint.droppedCount();
}

QString droppedMessagesText(std::uint64_t count)
{
    return count == 1 ? QStringLiteral("1 message dropped") : QStringLiteral("%1 messages dropped").arg(count);
}

} // namespace core
