#include "ctl/UnitAddress.h"

#include "core/net/DatagramSocket.h"
#include "core/net/NetworkInterfaces.h"

namespace ctl {

core::Ipv4Address resolveUnitAddress(const std::string &text)
{
    return core::Ipv4Address::fromNetworkOrder(core::resolveAddress(text));
}

std::string interfaceText(unsigned index)
{
    return index == 0 ? std::string() : core::interfaceName(index);
}

} // namespace ctl
