/*
 * Resolves address text and wraps the network-order result as an Ipv4Address.
 */
#include "ctl/UnitAddress.h"

#include "core/net/DatagramSocket.h"

namespace ctl {

core::Ipv4Address resolveUnitAddress(const std::string &text)
{
    return core::Ipv4Address::fromNetworkOrder(core::resolveAddress(text));
}

} // namespace ctl
