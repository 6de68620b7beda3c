#pragma once
// An instance list's lock, held across the processes of this user from
// construction to destruction: flock() on a file beside the list on POSIX, a
// QLockFile there on Windows, where the system keeps a lock file of a live
// process from being removed. Throws std::runtime_error when it cannot be had.

#include <QString>
#include <QtGlobal>

#include <memory>

namespace core {

class ListLock final
{
public:
    explicit ListLock(const QString &path);
    ~ListLock();
    Q_DISABLE_COPY_MOVE(ListLock)

private:
    struct Held;
    std::unique_ptr<Held> m_held;
};

} // namespace core
