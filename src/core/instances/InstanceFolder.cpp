#include "core/instances/InstanceFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace core {
namespace {

constexpr mode_t PRIVATE_FOLDER_MODE = 0700;
constexpr mode_t OTHERS_BITS = 0077;
const char *const RUNTIME_SUBFOLDER = "pellar-instances";
// The fallback name is predictable, so it is only ever trusted after checking
// that it is ours and closed to others: whoever made it first cannot be us.
const char *const FALLBACK_PREFIX = "pellar-instances-";

std::optional<QString> makePrivateFolder(const QString &path)
{
    // An existing folder is checked below exactly like a new one.
    ::mkdir(QFile::encodeName(path).constData(), PRIVATE_FOLDER_MODE);
    if (!isPrivateFolder(path))
        return std::nullopt;
    return path;
}

} // namespace

bool isPrivateFolder(const QString &path)
{
    struct stat status {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & OTHERS_BITS) == 0;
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
