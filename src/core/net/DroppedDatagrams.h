#pragma once
// Datagrams sent to the listening port that never reached the program: the
// ones the kernel dropped at the listening socket, its buffer full, and the
// ones the listener's bounded queue turned away.

#include <QString>

#include <cstdint>

namespace core {

class ListeningEndpoint;

// The socket's count (ListeningEndpoint::socketDropCount) and the queue's
// together.
std::uint64_t droppedDatagramTotal(const ListeningEndpoint &endpoint);

// "1 message dropped", "N messages dropped".
QString droppedMessagesText(std::uint64_t count);

} // namespace core
