/*
 * Reads a socket's memory counters from the kernel in a single call.
 */
#include "SocketMemory.h"

#include <linux/sock_diag.h>
#include <sys/socket.h>

#include <stdexcept>

namespace bench {

SocketMemory socketMemory(int fd)
{
    std::uint32_t memory[SK_MEMINFO_VARS] = {};
    socklen_t size = sizeof memory;
    // A shorter answer would leave the drop count at its initial 0, so it is refused.
    if (::getsockopt(fd, SOL_SOCKET, SO_MEMINFO, memory, &size) != 0 || size <= SK_MEMINFO_DROPS * sizeof memory[0])
        throw std::runtime_error("getsockopt SO_MEMINFO");
    return {memory[SK_MEMINFO_RMEM_ALLOC], memory[SK_MEMINFO_RCVBUF], memory[SK_MEMINFO_DROPS]};
}

} // namespace bench
