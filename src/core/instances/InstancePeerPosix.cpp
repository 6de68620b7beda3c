/*
 * Admits a peer only if the kernel's credentials for the connection name this process's effective
 * user; a failed query refuses.
 */
#include "core/instances/InstancePeer.h"

#include <sys/socket.h>
#include <unistd.h>

namespace core {

bool isFromThisUser(qintptr socketDescriptor)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer
           && peer.uid == ::geteuid();
}

} // namespace core
