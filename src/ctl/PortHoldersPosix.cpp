#include "ctl/PortHolders.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <unistd.h>

namespace ctl {
namespace {

constexpr const char *UDP_TABLES[] = {"/proc/net/udp", "/proc/net/udp6"};

std::string commandOf(const QString &pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    QByteArray name = comm.readAll();
    // The kernel ends the name with a line break; the rest is the name's,
    // blanks included.
    if (name.endsWith('\n'))
        name.chop(1);
    return name.toStdString();
}

// Whether a descriptor in the folder links to one of the sockets. Another
// user's descriptors cannot be listed: there the system does not say.
bool holdsOneOf(const std::string &descriptorFolder, const std::set<std::string> &links)
{
    DIR *folder = ::opendir(descriptorFolder.c_str());
    if (!folder)
        return false;
    bool holds = false;
    while (const dirent *entry = ::readdir(folder)) {
        char target[64];
        const std::string path = descriptorFolder + '/' + entry->d_name;
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        if (length > 0 && links.contains(std::string(target, std::size_t(length)))) {
            holds = true;
            break;
        }
    }
    ::closedir(folder);
    return holds;
}

} // namespace

std::vector<PortHolder> udpPortHolders(std::uint16_t port)
{
    std::vector<PortHolder> holders;
    std::set<std::string> links;
    for (const char *table : UDP_TABLES)
        for (const std::string &inode : boundSocketInodes(table, port))
            links.insert("socket:[" + inode + ']');
    if (links.empty())
        return holders;
    const QDir processes(QStringLiteral("/proc"));
    for (const QString &pid : processes.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const int number = pid.toInt(&isNumber);
        if (isNumber && holdsOneOf(QStringLiteral("/proc/%1/fd").arg(pid).toStdString(), links))
            holders.push_back({number, commandOf(pid)});
    }
    return holders;
}

} // namespace ctl
