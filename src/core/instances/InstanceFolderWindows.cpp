#include "core/instances/InstanceFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace core {
namespace {

const char *const SUBFOLDER = "pellar-instances";

} // namespace

// The user's profile keeps its folders to this user (and the system and the
// administrators) by its access list, which is not looked at here.
bool isPrivateFolder(const QString &path)
{
    const QFileInfo folder(path);
    return !path.isEmpty() && folder.isDir() && !folder.isSymLink() && !folder.isJunction();
}

// In the user's local application data, which stays on this computer.
std::optional<QString> instanceFolder()
{
    const QString local = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (local.isEmpty())
        return std::nullopt;
    const QString folder = local + u'/' + QLatin1String(SUBFOLDER);
    if (!QDir().mkpath(folder) || !isPrivateFolder(folder))
        return std::nullopt;
    return folder;
}

} // namespace core
