#include "core/instances/InstanceList.h"

#include "core/instances/InstanceProcess.h"
#include "core/instances/OwnFileMode.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace core {
namespace {

// 64 bits of the hash keep the socket paths well below the system's limit.
constexpr qsizetype KEY_LENGTH = 16;
constexpr mode_t LOCK_FILE_MODE = 0600;

using Entry = InstanceList::Entry;

[[noreturn]] void fail(const QString &what, const QString &path, int error)
{
    throw std::runtime_error((what + u' ' + path + QStringLiteral(": ")).toStdString() + std::strerror(error));
}

// Holds the list's system-wide lock from construction to destruction. The lock
// file is never removed: a process waiting on a removed file's lock would
// believe it held the lock of a list that another process has already made anew.
class ListLock final
{
public:
    explicit ListLock(const QString &path)
        : m_fd(openLockFile(QFile::encodeName(path)))
    {
        if (m_fd < 0)
            fail(QStringLiteral("cannot open the instance lock"), path, errno);
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                const int error = errno;
                ::close(m_fd);
                fail(QStringLiteral("cannot lock the instance list"), path, error);
            }
        }
    }
    ~ListLock() { ::close(m_fd); }
    Q_DISABLE_COPY_MOVE(ListLock)

private:
    static int openLockFile(const QByteArray &path)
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

    int m_fd;
};

// One line per entry: "<pid> <start time>". Lines that cannot be read are
// skipped, so that no damaged file can keep a start from going on.
QList<Entry> readEntries(const QString &path)
{
    QList<Entry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        if (fields.size() != 2)
            continue;
        bool pidOk = false;
        bool timeOk = false;
        const Entry entry{fields.at(0).toLongLong(&pidOk), fields.at(1).toULongLong(&timeOk)};
        if (pidOk && timeOk)
            entries.append(entry);
    }
    return entries;
}

void writeEntries(const QString &path, const QList<Entry> &entries)
{
    // The list exists only while an instance is registered.
    if (entries.isEmpty()) {
        QFile::remove(path);
        return;
    }
    QByteArray text;
    for (const Entry &entry : entries)
        text += QByteArray::number(entry.pid) + ' ' + QByteArray::number(entry.startTime) + '\n';
    // Written aside and renamed, so that a process killed mid-write leaves the
    // previous list intact.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        || file.write(text) != text.size() || !file.commit())
        throw std::runtime_error(
            ("cannot write the instance list " + path + QStringLiteral(": ") + file.errorString()).toStdString());
}

bool isRunning(const Entry &entry)
{
    return processStartTime(entry.pid) == entry.startTime;
}

QList<qint64> pidsOf(const QList<Entry> &entries)
{
    QList<qint64> pids;
    pids.reserve(entries.size());
    for (const Entry &entry : entries)
        pids.append(entry.pid);
    return pids;
}

} // namespace

InstanceList::InstanceList(const QString &folder, const QString &executablePath)
    : m_folder(folder)
    , m_key(keyFor(executablePath))
{
}

QString InstanceList::keyFor(const QString &executablePath)
{
    const QByteArray folded = executablePath.toCaseFolded().toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(folded, QCryptographicHash::Sha256).toHex().left(KEY_LENGTH));
}

QString InstanceList::filePath(const QString &suffix) const
{
    return m_folder + u'/' + m_key + suffix;
}

QString InstanceList::listPath() const
{
    return filePath(QStringLiteral(".list"));
}

QString InstanceList::lockPath() const
{
    return filePath(QStringLiteral(".lock"));
}

QString InstanceList::socketPath(qint64 pid) const
{
    return filePath(u'-' + QString::number(pid) + QStringLiteral(".sock"));
}

QList<InstanceList::Entry> InstanceList::runningEntries() const
{
    QList<Entry> entries;
    for (const Entry &entry : readEntries(listPath())) {
        if (isRunning(entry)) {
            entries.append(entry);
        } else if (!processStartTime(entry.pid)) {
            // Its socket can go too, unless another process got its identifier
            // since and may be listening there already.
            QFile::remove(socketPath(entry.pid));
        }
    }
    return entries;
}

QList<qint64> InstanceList::add(qint64 pid, const WhileLocked &whileLocked)
{
    const std::optional<quint64> startTime = processStartTime(pid);
    if (!startTime)
        throw std::runtime_error("cannot register process " + std::to_string(pid) + ": it does not run");

    const ListLock lock(lockPath());
    QList<Entry> entries = runningEntries();
    const bool listed
        = std::any_of(entries.cbegin(), entries.cend(), [pid](const Entry &entry) { return entry.pid == pid; });
    if (!listed)
        entries.append(Entry{pid, *startTime});
    writeEntries(listPath(), entries);
    const QList<qint64> pids = pidsOf(entries);
    if (whileLocked)
        whileLocked(pids);
    return pids;
}

QList<qint64> InstanceList::remove(qint64 pid, const WhileLocked &whileLocked)
{
    const ListLock lock(lockPath());
    QList<Entry> entries = runningEntries();
    entries.removeIf([pid](const Entry &entry) { return entry.pid == pid; });
    writeEntries(listPath(), entries);
    const QList<qint64> pids = pidsOf(entries);
    if (whileLocked)
        whileLocked(pids);
    return pids;
}

QList<qint64> InstanceList::pids() const
{
    const ListLock lock(lockPath());
    QList<Entry> entries = readEntries(listPath());
    entries.removeIf([](const Entry &entry) { return !isRunning(entry); });
    return pidsOf(entries);
}

} // namespace core
