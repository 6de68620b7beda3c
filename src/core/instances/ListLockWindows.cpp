#include "core/instances/ListLock.h"

#include <QLockFile>

#include <stdexcept>

namespace core {

// A lock file left by a process that ended is taken over: QLockFile finds
// its process gone, and only then can the file be removed, as Windows keeps
// an open file of a live process from being deleted.
struct ListLock::Held {
    explicit Held(const QString &path)
        : file(path)
    {
    }
    QLockFile file;
};

ListLock::ListLock(const QString &path)
    : m_held(std::make_unique<Held>(path))
{
    if (!m_held->file.lock())
        throw std::runtime_error(
            ("cannot lock the instance list " + path
             + (m_held->file.error() == QLockFile::PermissionError ? QStringLiteral(": access denied")
                                                                   : QStringLiteral(": unknown error")))
                .toStdString());
}

ListLock::~ListLock() = default;

} // namespace core
