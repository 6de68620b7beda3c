#include "core/instances/ListLock.h"

#include "core/instances/OwnFileMode.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace core {
namespace {

constexpr mode_t LOCK_FILE_MODE = 0600;

[[noreturn]] void fail(const QString &what, const QString &path, int error)
{
    throw std::runtime_error((what + u' ' + path + QStringLiteral(": ")).toStdString() + std::strerror(error));
}

int openLockFile(const QByteArray &path)
{
    // A lock file made under a tight umask is put right for the next
    // start; flock() needs no more than reading, should that fail.
    int fd = openOwnMending(path.constData(), O_RDWR | O_CREAT, LOCK_FILE_MODE);
    if (fd < 0 && errno == EACCES)
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0)
        mendOwnMode(fd, LOCK_FILE_MODE);
    return fd;
}

} // namespace

// The lock file is never removed: a process waiting on a removed file's lock
// would believe it held the lock of a list that another process has already
// made anew.
struct ListLock::Held {
    int fd = -1;
};

ListLock::ListLock(const QString &path)
    : m_held(std::make_unique<Held>())
{
    m_held->fd = openLockFile(QFile::encodeName(path));
    if (m_held->fd < 0)
        fail(QStringLiteral("cannot open the instance lock"), path, errno);
    while (::flock(m_held->fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            const int error = errno;
            ::close(m_held->fd);
            fail(QStringLiteral("cannot lock the instance list"), path, error);
        }
    }
}

ListLock::~ListLock()
{
    ::close(m_held->fd);
}

} // namespace core
