#pragma once
// The references the listener is measured against: bare loops on a socket
// bound and sized as the listener's source binds and sizes its own, doing
// nothing with a datagram but receive it. Each stops after `count` datagrams
// or when the socket is shut down, and returns how many it received.

#include <cstddef>

namespace bench {

// One blocking recvfrom per datagram.
std::size_t receiveOneByOne(int fd, std::size_t count);
// recvmmsg in batches as large as the listener's, into as many buffers of the
// listener's size, each with the control buffer the listener gives it.
std::size_t receiveInBatches(int fd, std::size_t count);

} // namespace bench
