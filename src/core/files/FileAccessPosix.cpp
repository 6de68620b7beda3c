/*
 * Reads regular files and standard input up to a limit, and opens, writes and closes streams,
 * using POSIX calls. Paths are opened without blocking and then examined through the descriptor,
 * so the decision rests on what was really opened. A writer looks at the target, opens it as a
 * stream, writes, and closes it; the descriptor belongs to the caller once openStreamTarget() has
 * returned it. Failures come back as text, and a call interrupted by a signal is mostly retried.
 */
#include "core/files/FileAccess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>
#include <utility>

namespace core {
namespace {

// What read() is asked for at a time.
constexpr qsizetype READ_CHUNK = 64 * 1024;

// Device and inode together name a file; an inode number alone may occur on several file systems.
FileIdentity identityOf(const struct stat &status)
{
    return {std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)};
}

std::string kindName(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "no regular file";
}

// Owns a descriptor and closes it on every way out of a function, unless release() has handed it
// on. A negative value stands for none, so the result of a failed open can be put in directly. It
// cannot be copied, as two owners would close the same number twice.
class Descriptor
{
public:
    explicit Descriptor(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    ~Descriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;

    int get() const { return m_descriptor; }
    int release() { return std::exchange(m_descriptor, -1); }

private:
    int m_descriptor;
};

// Up to the end, or one byte past the limit.
void readInto(int descriptor, qsizetype limit, FileBytes &file)
{
    while (file.bytes.size() <= limit) {
        const qsizetype at = file.bytes.size();
        // With a limit of 10 the first read asks for 11 bytes: a file of 10 stops at its end with
        // 10, a longer one leaves the loop with 11. Short reads, usual with a pipe, just go round
        // again.
        const qsizetype wanted = std::min(READ_CHUNK, limit + 1 - at);
        file.bytes.resize(at + wanted);
        const ssize_t got = ::read(descriptor, file.bytes.data() + at, std::size_t(wanted));
        if (got < 0 && errno == EINTR) {
            // Takes back the room made for this read, or the bytes never filled would count as
            // content.
            file.bytes.resize(at);
            continue;
        }
        if (got < 0) {
            file.failure = systemMessage(errno);
            // A failure after some successful reads drops those too, so a partial file is not
            // mistaken for a whole one.
            file.bytes.clear();
            return;
        }
        file.bytes.resize(at + got);
        if (got == 0)
            return;
    }
}

// Blocks SIGPIPE in this thread for its lifetime; a SIGPIPE that a failed
// write raised meanwhile is taken off again, one that was pending before is
// left alone.
class BrokenPipeGuard
{
public:
    BrokenPipeGuard()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigemptyset(&pending);
        // Remembered so that the destructor does not swallow a SIGPIPE that was sent for some
        // other reason.
        m_pendingBefore = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
        ::pthread_sigmask(SIG_BLOCK, &m_pipe, &m_previous);
    }
    ~BrokenPipeGuard()
    {
        // This must come before the old mask is restored: a SIGPIPE still pending would be
        // delivered at that moment and by default end the process. The zero timeout makes the call
        // take a pending signal or return at once.
        if (m_raised && !m_pendingBefore) {
            const timespec now{0, 0};
            while (::sigtimedwait(&m_pipe, nullptr, &now) < 0 && errno == EINTR) {}
        }
        ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    BrokenPipeGuard(const BrokenPipeGuard &) = delete;
    BrokenPipeGuard &operator=(const BrokenPipeGuard &) = delete;

    void noteRaised() { m_raised = true; }

private:
    sigset_t m_pipe;
    sigset_t m_previous;
    bool m_pendingBefore = false;
    bool m_raised = false;
};

// Connects to the listening socket at the path, since open() does not work on one. The status is
// the one the caller got from the path.
OpenedStream connectSocket(const QByteArray &path, const struct stat &status)
{
    OpenedStream opened;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that fills sun_path exactly is refused too, as one byte is kept for the closing zero,
    // which the zeroed address supplies.
    if (std::size_t(path.size()) >= sizeof address.sun_path) {
        opened.failure = "it is a socket whose path is too long to connect to";
        return opened;
    }
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) {
        opened.failure = systemMessage(errno);
        return opened;
    }
    int result;
    do
        result = ::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address);
    while (result < 0 && errno == EINTR);
    if (result < 0) {
        opened.failure = "it is a socket that takes no connection: " + systemMessage(errno);
        return opened;
    }
    // Taken from the path's status: fstat() on the connected descriptor would describe this end of
    // the connection, not the socket file.
    opened.identity = identityOf(status);
    opened.descriptor = socket.release();
    return opened;
}

} // namespace

std::string systemMessage(int error)
{
    return std::system_category().message(error);
}

FileBytes readRegularFile(const QByteArray &path, qsizetype limit)
{
    FileBytes file;
    // O_NOCTTY keeps a terminal named by the path from becoming the controlling one, and O_CLOEXEC
    // keeps the descriptor out of programs started later.
    const Descriptor descriptor(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (descriptor.get() < 0) {
        // Saved first, as the stat() below may overwrite errno.
        const int error = errno;
        // A socket cannot be opened at all; the failure names it, not the
        // system's "No such device or address".
        struct stat named {};
        if (error == ENXIO && ::stat(path.constData(), &named) == 0 && S_ISSOCK(named.st_mode))
            file.failure = "it is a socket, not a regular file";
        else
            file.failure = systemMessage(error);
        return file;
    }
    // What was opened, not what the path named a moment before.
    struct stat status {};
    if (::fstat(descriptor.get(), &status) != 0) {
        file.failure = systemMessage(errno);
        return file;
    }
    // Set before the kind is tested, so a folder or a device that is refused still has its
    // identity reported.
    file.identity = identityOf(status);
    if (!S_ISREG(status.st_mode)) {
        file.failure = "it is " + kindName(status.st_mode) + ", not a regular file";
        return file;
    }
    readInto(descriptor.get(), limit, file);
    return file;
}

// Applies no test for a regular file, and leaves the descriptor open, as it was not opened here.
FileBytes readStandardInput(qsizetype limit)
{
    FileBytes file;
    struct stat status {};
    if (::fstat(STDIN_FILENO, &status) != 0) {
        file.failure = systemMessage(errno);
        return file;
    }
    file.identity = identityOf(status);
    readInto(STDIN_FILENO, limit, file);
    return file;
}

TargetLook lookAtTarget(const QByteArray &path)
{
    TargetLook look;
    struct stat status {};
    if (::stat(path.constData(), &status) != 0) {
        // As stat() follows links, a symbolic link whose target does not exist counts as absent
        // too. Other errors, such as a folder that may not be searched, leave the kind unset.
        if (errno == ENOENT)
            look.kind = TargetKind::Absent;
        else
            look.failure = systemMessage(errno);
        return look;
    }
    look.identity = identityOf(status);
    if (S_ISREG(status.st_mode))
        look.kind = TargetKind::Regular;
    else if (S_ISDIR(status.st_mode))
        look.kind = TargetKind::Folder;
    else if (S_ISSOCK(status.st_mode))
        look.kind = TargetKind::Socket;
    else if (S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        look.kind = TargetKind::Stream;
    else
        look.failure = "it is " + kindName(status.st_mode);
    return look;
}

OpenedStream openStreamTarget(const QByteArray &path)
{
    OpenedStream opened;
    struct stat named {};
    if (::stat(path.constData(), &named) != 0) {
        opened.failure = systemMessage(errno);
        return opened;
    }
    if (S_ISSOCK(named.st_mode))
        return connectSocket(path, named);
    // Without O_NONBLOCK a FIFO that nobody reads would hold the caller
    // until someone did.
    Descriptor descriptor(::open(path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (descriptor.get() < 0) {
        // ENXIO is what a FIFO without a reader gives here, but a device can give it as well,
        // hence the test of the kind.
        opened.failure = errno == ENXIO && S_ISFIFO(named.st_mode) ? "it is a FIFO that no program reads from"
                                                                   : systemMessage(errno);
        return opened;
    }
    struct stat status {};
    if (::fstat(descriptor.get(), &status) != 0) {
        opened.failure = systemMessage(errno);
        return opened;
    }
    opened.identity = identityOf(status);
    // Neither O_CREAT nor O_TRUNC was given, so this file is unchanged when the descriptor closes
    // on return.
    if (S_ISREG(status.st_mode)) {
        opened.regularFile = true;
        return opened;
    }
    if (!S_ISFIFO(status.st_mode) && !S_ISCHR(status.st_mode) && !S_ISBLK(status.st_mode)) {
        opened.failure = "it is " + kindName(status.st_mode);
        return opened;
    }
    // Opened, it is written as any output is: a reader slower than the
    // writer holds it up, as it would hold up a shell's redirection.
    const int flags = ::fcntl(descriptor.get(), F_GETFL);
    if (flags < 0 || ::fcntl(descriptor.get(), F_SETFL, flags & ~O_NONBLOCK) < 0) {
        opened.failure = systemMessage(errno);
        return opened;
    }
    opened.descriptor = descriptor.release();
    return opened;
}

bool writeToStream(int descriptor, const char *data, qsizetype size, std::string &failure)
{
    BrokenPipeGuard guard;
    while (size > 0) {
        // A write may take fewer bytes than asked: if 4096 of 10000 are taken, the next round
        // starts 4096 further on with 5904 left.
        const ssize_t written = ::write(descriptor, data, std::size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            // EPIPE comes with a SIGPIPE, which the guard is holding back; noting it tells the
            // destructor to remove it.
            if (errno == EPIPE)
                guard.noteRaised();
            failure = systemMessage(errno);
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool closeStream(int descriptor, std::string &failure)
{
    // A close that fails reports a write the device could not finish; it
    // is not tried again, as the descriptor is gone either way on Linux.
    if (::close(descriptor) != 0 && errno != EINTR) {
        failure = systemMessage(errno);
        return false;
    }
    return true;
}

} // namespace core
