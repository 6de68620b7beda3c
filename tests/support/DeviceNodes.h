#pragma once
// Device nodes for a test to write into, as a root's command names /dev/null
// and /dev/full, never the machine's own: this process moves to a private
// mount namespace, mounts a tmpfs on a folder of the test's and makes the
// two nodes there. Only real root makes device nodes; the root of a user
// namespace (as scripts/in-netns gives) may not, and the test is skipped.

#include <QFile>
#include <QString>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

class DeviceNodes final
{
public:
    explicit DeviceNodes(const QString &folder)
        : m_folder(QFile::encodeName(folder))
    {
        m_reason = make();
    }
    ~DeviceNodes()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    DeviceNodes(const DeviceNodes &) = delete;
    DeviceNodes &operator=(const DeviceNodes &) = delete;

    // Empty when the nodes are there, else why not.
    QString unmadeReason() const { return m_reason; }
    QString null() const { return QFile::decodeName(m_folder + "/null"); }
    QString full() const { return QFile::decodeName(m_folder + "/full"); }

private:
    static QString failed(const char *step)
    {
        return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
    }

    QString make()
    {
        if (::geteuid() != 0)
            return QStringLiteral("not run as root");
        if (::unshare(CLONE_NEWNS) != 0)
            return failed("unshare(CLONE_NEWNS)");
        // Before anything is mounted: nothing mounted here may reach the
        // mounts of the namespace this process came from.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return failed("making / private");
        if (::mount("tmpfs", m_folder.constData(), "tmpfs", MS_NOSUID, "size=64k,mode=0755") != 0)
            return failed("mounting a tmpfs");
        m_mounted = true;
        for (const auto &[name, minor] : {std::pair{"/null", 3u}, {"/full", 7u}}) {
            const QByteArray node = m_folder + name;
            // chmod as well: the umask takes bits from mknod's mode.
            if (::mknod(node.constData(), S_IFCHR | 0666, makedev(1, minor)) != 0)
                return failed("mknod") + QStringLiteral(" (not real root: the root of a user namespace makes none)");
            if (::chmod(node.constData(), 0666) != 0)
                return failed("chmod");
        }
        return {};
    }

    QByteArray m_folder;
    bool m_mounted = false;
    QString m_reason;
};
