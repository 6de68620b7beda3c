/*
 * Picks the inodes of the sockets bound to a port out of a kernel table in text form, and words a
 * list of holders for a message. udpPortHolders on Linux matches those inodes to process
 * descriptors.
 */
#include "ctl/PortHolders.h"

#include "core/text/TerminalText.h"

#include <QFile>
#include <QStringList>

namespace ctl {
namespace {

// Counted from 0 after splitting at blanks, so the "12:" that opens a line is column 0.
constexpr int LOCAL_ADDRESS_COLUMN = 1;
constexpr int INODE_COLUMN = 9;

} // namespace

// Lines such as "  12: 00000000:8235 00000000:0000 07 ... 0 4711 2 ..."
// below a header; udp6 has the same columns with longer addresses.
std::set<std::string> boundSocketInodes(const std::string &tablePath, std::uint16_t port)
{
    std::set<std::string> inodes;
    QFile table(QString::fromStdString(tablePath));
    if (!table.open(QIODevice::ReadOnly))
        return inodes;
    // The table has ports as four upper-case hex digits: 33333 is ":8235" and 53 is ":0035".
    const QString portSuffix = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    table.readLine(); // the header
    while (!table.atEnd()) {
        const QStringList columns = QString::fromLatin1(table.readLine()).split(u' ', Qt::SkipEmptyParts);
        // The size is tested first, as a short line has no inode column to read.
        if (columns.size() > INODE_COLUMN && columns[LOCAL_ADDRESS_COLUMN].endsWith(portSuffix)
            && columns[INODE_COLUMN] != QLatin1String("0"))
            inodes.insert(columns[INODE_COLUMN].toStdString());
    }
    return inodes;
}

std::string holdersText(const std::vector<PortHolder> &holders)
{
    std::string text;
    for (std::size_t index = 0; index < holders.size(); ++index) {
        if (index > 0)
            text += index + 1 == holders.size() ? " and " : ", ";
        core::appendTerminalUtf8(text, holders[index].command);
        text += " (pid " + std::to_string(holders[index].pid) + ')';
    }
    return text;
}

} // namespace ctl
