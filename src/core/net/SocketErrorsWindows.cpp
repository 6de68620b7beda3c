#include "core/net/SocketErrors.h"

namespace core {

// WSAGetLastError() gives the table's numbers themselves.
int socketErrorNumber(int systemError)
{
    return systemError;
}

// getaddrinfo() answers with Windows Sockets numbers too (11001 for a name
// that is not known), which the box shows as they are.
int resolverErrorNumber(int resolverError)
{
    return resolverError;
}

} // namespace core
