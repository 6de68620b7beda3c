/*
 * Adds the kernel's drop count, taken as 0 while unknown, to the queue's own, and words a count
 * for display.
 */
#include "core/net/DroppedDatagrams.h"

#include "core/net/ListeningEndpoint.h"

namespace core {

std::uint64_t droppedDatagramTotal(const ListeningEndpoint &endpoint)
{
    return endpoint.socketDropCount().value_or(0) + endpoint.droppedCount();
}

QString droppedMessagesText(std::uint64_t count)
{
    return count == 1 ? QStringLiteral("1 message dropped") : QStringLiteral("%1 messages dropped").arg(count);
}

} // namespace core
