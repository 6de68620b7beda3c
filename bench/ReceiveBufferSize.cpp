/*
 * Sets a socket's receive buffer to one of two sizes and reports the size the kernel then holds it
 * to. A caller without the descriptor can look it up by port first. Failed socket options throw,
 * while a port that nothing here is bound to gives -1.
 */
#include "ReceiveBufferSize.h"

#include "core/net/DatagramSource.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace bench {
namespace {

int kernelDefaultReceiveBuffer()
{
    std::ifstream setting("/proc/sys/net/core/rmem_default");
    int bytes = 0;
    if (!(setting >> bytes))
        throw std::runtime_error("cannot read net.core.rmem_default");
    return bytes;
}

int receiveBufferSize(int fd)
{
    int bytes = 0;
    socklen_t length = sizeof bytes;
    if (::getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, &length) != 0)
        throw std::runtime_error("getsockopt SO_RCVBUF");
    return bytes;
}

void askReceiveBuffer(int fd, int bytes)
{
    if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) != 0)
        throw std::runtime_error("setsockopt SO_RCVBUF");
}

} // namespace

const char *choiceName(BufferChoice choice)
{
    return choice == BufferChoice::KernelDefault ? "default" : "large";
}

int applyReceiveBuffer(int fd, BufferChoice choice)
{
    // With a default of 212992, 106496 is asked for and 212992 comes into effect.
    if (choice == BufferChoice::KernelDefault)
        askReceiveBuffer(fd, kernelDefaultReceiveBuffer() / 2); // the kernel doubles it back
    else
        askReceiveBuffer(fd, core::RECEIVE_BUFFER_REQUEST);
    // Read back because setsockopt succeeds even when the kernel cuts the request down to its
    // maximum.
    return receiveBufferSize(fd);
}

int findSocketBoundTo(std::uint16_t port)
{
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(entry.path().filename().c_str());
        sockaddr_in address{};
        socklen_t length = sizeof address;
        // Descriptors that are not sockets, such as the one this directory iteration holds open,
        // fail getsockname and are passed over.
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0 && address.sin_family == AF_INET
            && ntohs(address.sin_port) == port)
            return fd;
    }
    return -1;
}

} // namespace bench
