#include "core/net/NetworkInterfaces.h"

#include <QNetworkInterface>

namespace core {

// The adapter's friendly name ("Ethernet 2"), as the network settings show
// it, not its LUID's ("ethernet_32769"), which nobody recognises. Anyone who
// may rename an adapter chooses it; the callers show it escaped.
std::string interfaceName(unsigned index)
{
    const QString name = QNetworkInterface::interfaceFromIndex(int(index)).humanReadableName();
    if (name.isEmpty())
        return std::to_string(index);
    return name.toStdString();
}

unsigned interfaceIndex(const std::string &name)
{
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces())
        if (interface.index() > 0 && interface.humanReadableName().toStdString() == name)
            return unsigned(interface.index());
    return 0;
}

} // namespace core
