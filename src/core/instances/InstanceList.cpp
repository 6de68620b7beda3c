/*
 * Keeps a text file of the processes started from one executable, which those processes share.
 * add() and remove() take the lock, read the file, drop entries whose process has ended, write the
 * rest back and hand the remaining pids to the callback before the lock goes. pids() takes the
 * same lock but only filters what it reads, leaving the list and the sockets as they are.
 */
#include "core/instances/InstanceList.h"

#include "core/instances/InstanceProcess.h"
#include "core/instances/ListLock.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace core {
namespace {

// 64 bits of the hash keep the socket paths well below the system's limit.
constexpr qsizetype KEY_LENGTH = 16;

using Entry = InstanceList::Entry;

// One line per entry: "<pid> <start time>". Lines that cannot be read are
// skipped, so that no damaged file can keep a start from going on.
QList<Entry> readEntries(const QString &path)
{
    QList<Entry> entries;
    // A list that cannot be opened reads as empty, which is also how it looks after the last
    // instance has left.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return entries;
    while (!file.atEnd()) {
        // simplified() strips the line end and folds blanks, so "4711 98765\n" gives two fields,
        // while an empty line gives one and is skipped.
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
    // The mode is set before any text goes in, and commit() renames only after a complete write;
    // without it QSaveFile discards its temporary file.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)
        || file.write(text) != text.size() || !file.commit())
        throw std::runtime_error(
            ("cannot write the instance list " + path + QStringLiteral(": ") + file.errorString()).toStdString());
}

bool isRunning(const Entry &entry)
{
    // An empty optional never equals a number, so an ended process fails here just as a reused pid
    // with another start time does.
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
    // For pid 4711 the name is the key followed by "-4711.sock".
    return filePath(u'-' + QString::number(pid) + QStringLiteral(".sock"));
}

QList<InstanceList::Entry> InstanceList::runningEntries() const
{
    QList<Entry> entries;
    for (const Entry &entry : readEntries(listPath())) {
        // Take an entry "4711 500": if pid 4711 started at 500 it stays; if it started at 900 the
        // entry goes but the socket stays; if nothing runs under 4711 both go.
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
    // Asked before the lock is taken, so a pid that does not run throws without touching the list.
    const std::optional<quint64> startTime = processStartTime(pid);
    if (!startTime)
        throw std::runtime_error("cannot register process " + std::to_string(pid) + ": it does not run");

    const ListLock lock(lockPath());
    QList<Entry> entries = runningEntries();
    const bool listed
        = std::any_of(entries.cbegin(), entries.cend(), [pid](const Entry &entry) { return entry.pid == pid; });
    // runningEntries() has already dropped an earlier process's entry with this pid, so a match is
    // this very process, and it keeps its place in the order.
    if (!listed)
        entries.append(Entry{pid, *startTime});
    writeEntries(listPath(), entries);
    const QList<qint64> pids = pidsOf(entries);
    // Reached only once the list is written. The callback must not call add(), remove() or pids(),
    // which would wait for the lock held here.
    if (whileLocked)
        whileLocked(pids);
    return pids;
}

QList<qint64> InstanceList::remove(qint64 pid, const WhileLocked &whileLocked)
{
    const ListLock lock(lockPath());
    QList<Entry> entries = runningEntries();
    // A pid that is not listed changes nothing here, yet the list is still written and the
    // callback still called.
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
