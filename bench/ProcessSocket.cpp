/*
 * Looks through another process's descriptors for an IPv4 socket on a given port, copying each
 * socket into this process to ask the copy for its address. The first match is kept until the
 * destructor closes it, and copies that do not match are closed at once. If the process cannot be
 * opened, the object stays empty.
 */
#include "ProcessSocket.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace bench {
namespace {

bool boundTo(int fd, std::uint16_t port)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    return ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0 && address.sin_family == AF_INET
           && ntohs(address.sin_port) == port;
}

} // namespace

ProcessSocket::ProcessSocket(pid_t pid, std::uint16_t port)
{
    const int process = int(::syscall(SYS_pidfd_open, pid, 0));
    if (process < 0)
        return;
    std::error_code error;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code linkError;
        // Skips files and pipes without copying them; a link that can no longer be read gives an
        // empty path and is skipped too.
        if (std::filesystem::read_symlink(entry.path(), linkError).string().rfind("socket:", 0) != 0)
            continue;
        const int theirs = std::atoi(entry.path().filename().c_str());
        const int ours = int(::syscall(SYS_pidfd_getfd, process, theirs, 0));
        if (ours < 0)
            continue;
        if (boundTo(ours, port)) {
            m_fd = ours;
            break;
        }
        ::close(ours);
    }
    ::close(process);
}

ProcessSocket::~ProcessSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace bench
