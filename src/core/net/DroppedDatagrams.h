#pragma once
// Datagrams sent to the listening port that never reached the program: the
// ones the kernel dropped at the listening socket, its buffer full, and the
// ones the listener's bounded queue turned away.

#include <QString>

#include <cstdint>
#include <optional>

namespace core {

class ListeningEndpoint;

// The kernel's count for the listening socket, read now; nothing while it
// cannot be read.
std::optional<std::uint64_t> socketDroppedCount(const ListeningEndpoint &endpoint);
// The socket's count and the queue's together.
std::uint64_t droppedDatagramTotal(const ListeningEndpoint &endpoint);

// "1 message dropped", "N messages dropped".
QString droppedMessagesText(std::uint64_t count);

} // namespace core
