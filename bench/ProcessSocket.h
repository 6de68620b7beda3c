#pragma once
// A socket that another process of ours holds, taken over as a descriptor of
// this one (pidfd_getfd): the benchmark reads that socket's queue and drop
// count with SO_MEMINFO while the process runs on its own.

#include <sys/types.h>

#include <cstdint>

namespace bench {

class ProcessSocket final
{
public:
    // The process's IPv4 socket bound to the port; empty (valid() false)
    // while it holds none.
    ProcessSocket(pid_t pid, std::uint16_t port);
    ~ProcessSocket();
    ProcessSocket(const ProcessSocket &) = delete;
    ProcessSocket &operator=(const ProcessSocket &) = delete;

    bool valid() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }

private:
    int m_fd = -1;
};

} // namespace bench
