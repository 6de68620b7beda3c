#include "ctl/PortHolders.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <unistd.h>

#include <set>

namespace ctl {
namespace {

constexpr int LOCAL_ADDRESS_COLUMN = 1;
constexpr int INODE_COLUMN = 9;

// The inodes of the sockets bound to the port: lines such as
// "  12: 00000000:8235 00000000:0000 07 ... 0 4711 2 ..." below a header.
std::set<QString> socketInodes(std::uint16_t port)
{
    std::set<QString> inodes;
    QFile table(QStringLiteral("/proc/net/udp"));
    if (!table.open(QIODevice::ReadOnly))
        return inodes;
    const QString portSuffix = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    table.readLine(); // the header
    while (!table.atEnd()) {
        const QStringList columns = QString::fromLatin1(table.readLine()).split(u' ', Qt::SkipEmptyParts);
        if (columns.size() > INODE_COLUMN && columns[LOCAL_ADDRESS_COLUMN].endsWith(portSuffix)
            && columns[INODE_COLUMN] != QLatin1String("0"))
            inodes.insert(columns[INODE_COLUMN]);
    }
    return inodes;
}

QString commandOf(const QString &pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(comm.readAll()).trimmed();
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
    const std::set<QString> inodes = socketInodes(port);
    if (inodes.empty())
        return holders;
    std::set<std::string> links;
    for (const QString &inode : inodes)
        links.insert("socket:[" + inode.toStdString() + ']');
    const QDir processes(QStringLiteral("/proc"));
    for (const QString &pid : processes.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool isNumber = false;
        const int number = pid.toInt(&isNumber);
        if (isNumber && holdsOneOf(QStringLiteral("/proc/%1/fd").arg(pid).toStdString(), links))
            holders.push_back({number, commandOf(pid).toStdString()});
    }
    return holders;
}

std::string holdersText(const std::vector<PortHolder> &holders)
{
    std::string text;
    for (std::size_t index = 0; index < holders.size(); ++index) {
        if (index > 0)
            text += index + 1 == holders.size() ? " and " : ", ";
        text += holders[index].command + " (pid " + std::to_string(holders[index].pid) + ')';
    }
    return text;
}

} // namespace ctl
