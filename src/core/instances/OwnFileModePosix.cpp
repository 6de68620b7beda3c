#include "core/instances/OwnFileMode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace core {
namespace {

constexpr mode_t PERMISSION_BITS = 07777;

// A descriptor opened with O_PATH cannot be given to fchmod(); its entry in
// /proc still names exactly the file it was opened on.
bool mendThroughPath(int pathFd, mode_t mode)
{
    const std::string procPath = "/proc/self/fd/" + std::to_string(pathFd);
    return ::chmod(procPath.c_str(), mode) == 0;
}

bool isMendable(const struct stat &status, mode_t refusedBits)
{
    return status.st_uid == ::geteuid() && (status.st_mode & refusedBits) == 0;
}

} // namespace

bool mendOwnMode(int fd, mode_t mode, mode_t refusedBits)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !isMendable(status, refusedBits))
        return false;
    return (status.st_mode & PERMISSION_BITS) == mode || ::fchmod(fd, mode) == 0;
}

int openOwnMending(const char *path, int flags, mode_t mode, mode_t refusedBits)
{
    flags |= O_NOFOLLOW | O_CLOEXEC;
    const int fd = ::open(path, flags, mode);
    if (fd >= 0 || errno != EACCES)
        return fd;
    // Search permission on the folder is all that O_PATH asks for.
    const int pathFd = ::open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC | (flags & O_DIRECTORY));
    if (pathFd < 0) {
        errno = EACCES;
        return -1;
    }
    struct stat status {};
    const bool mended = ::fstat(pathFd, &status) == 0 && isMendable(status, refusedBits) && mendThroughPath(pathFd, mode);
    ::close(pathFd);
    if (!mended) {
        errno = EACCES;
        return -1;
    }
    return ::open(path, flags & ~(O_CREAT | O_EXCL), mode);
}

} // namespace core
