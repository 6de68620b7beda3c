#pragma once
// The instance list of one executable: the process identifiers of its
// registered instances in the order in which they registered. It lives in a
// file of the private instance folder and is read and changed only under a lock
// on a file beside it, so all processes started from the executable share it.
// Entries of processes that have ended do not count and are dropped on the way.

#include <QList>
#include <QString>

#include <functional>

namespace core {

class InstanceList final
{
public:
    // Executable paths that differ only in letter case share one list.
    InstanceList(const QString &folder, const QString &executablePath);

    // Called with the running instances right after a change, while the lock is
    // still held.
    using WhileLocked = std::function<void(const QList<qint64> &pids)>;

    // Each call holds the lock for its whole run and answers the running
    // instances after it. add() needs pid to be a running process. Failures to
    // reach the files are thrown as std::runtime_error.
    QList<qint64> add(qint64 pid, const WhileLocked &whileLocked = {});
    QList<qint64> remove(qint64 pid, const WhileLocked &whileLocked = {});
    QList<qint64> pids() const;

    // Where the instance pid of this executable listens for notices.
    QString socketPath(qint64 pid) const;
    QString listPath() const;
    QString lockPath() const;

    // The name under which an executable's list and sockets are kept.
    static QString keyFor(const QString &executablePath);

    struct Entry {
        qint64 pid = 0;
        quint64 startTime = 0; // tells a running process from an earlier one with its pid
    };

private:
    // The entries of running processes; the sockets of ended ones are removed.
    // Only while the lock is held.
    QList<Entry> runningEntries() const;
    QString filePath(const QString &suffix) const;

    QString m_folder;
    QString m_key;
};

} // namespace core
