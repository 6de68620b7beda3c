/*
 * Wraps a descriptor so that it is closed once: moving hands it on, copying is barred, and a
 * negative number means that nothing is held.
 */
#pragma once

#include <unistd.h>

#include <utility>

namespace unitsim {

// Sole owner of one descriptor; closes it when it goes.
class FileDescriptor final
{
public:
    explicit FileDescriptor(int fd = -1) noexcept
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(FileDescriptor &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    FileDescriptor &operator=(FileDescriptor &&other) noexcept
    {
        // The descriptor held so far passes to other and is closed when that object goes.
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const noexcept { return m_fd; }
    bool valid() const noexcept { return m_fd >= 0; }

private:
    int m_fd;
};

} // namespace unitsim
