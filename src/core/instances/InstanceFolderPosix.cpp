#include "core/instances/InstanceFolder.h"

#include "core/instances/OwnFileMode.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {
namespace {

constexpr mode_t PRIVATE_FOLDER_MODE = 0700;
constexpr mode_t OWNER_BITS = S_IRWXU;
constexpr mode_t OTHERS_BITS = 0077;
const char *const RUNTIME_SUBFOLDER = "pellar-instances";
// The fallback name is predictable, so it is only ever trusted after checking
// that it is ours and closed to others: whoever made it first cannot be us.
const char *const FALLBACK_PREFIX = "pellar-instances-";

bool isPrivate(const struct stat &status)
{
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & OWNER_BITS) == OWNER_BITS
           && (status.st_mode & OTHERS_BITS) == 0;
}

std::optional<QString> makePrivateFolder(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // An existing folder is checked below exactly like a new one, and a umask
    // may have taken the owner's own bits from a new one. A folder of ours
    // closed to everyone, ourselves included, is mended; one that others could
    // enter may hold what they put there, and is refused.
    ::mkdir(name.constData(), PRIVATE_FOLDER_MODE);
    const int fd = openOwnMending(name.constData(), O_RDONLY | O_DIRECTORY, PRIVATE_FOLDER_MODE, OTHERS_BITS);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    const bool usable
        = mendOwnMode(fd, PRIVATE_FOLDER_MODE, OTHERS_BITS) && ::fstat(fd, &status) == 0 && isPrivate(status);
    ::close(fd);
    if (!usable)
        return std::nullopt;
    return path;
}

} // namespace

bool isPrivateFolder(const QString &path)
{
    struct stat status {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return isPrivate(status);
}

std::optional<QString> instanceFolder()
{
    // Asking for the runtime location without XDG_RUNTIME_DIR makes Qt warn on
    // every start and invent a folder of its own; ours below is checked as well.
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (isPrivateFolder(runtime)) {
            if (auto folder = makePrivateFolder(runtime + u'/' + QLatin1String(RUNTIME_SUBFOLDER)))
                return folder;
        }
    }
    return makePrivateFolder(QDir::tempPath() + u'/' + QLatin1String(FALLBACK_PREFIX) + QString::number(::geteuid()));
}

} // namespace core
