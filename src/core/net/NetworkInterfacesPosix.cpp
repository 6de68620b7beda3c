#include "core/net/NetworkInterfaces.h"

#include <net/if.h>

namespace core {

// From the kernel, not from QNetworkInterface: an interface's name is bytes,
// which QNetworkInterface hands on as text, and anyone who may make an
// interface chooses them; the callers show them escaped, as they are.
std::string interfaceName(unsigned index)
{
    char name[IF_NAMESIZE] = {};
    if (::if_indextoname(index, name))
        return name;
    return std::to_string(index);
}

unsigned interfaceIndex(const std::string &name)
{
    return ::if_nametoindex(name.c_str());
}

} // namespace core
