#pragma once
// What kind of link an interface is, as the kernel says (not as its name
// suggests: anyone can call a VPN "eth1").

#include "core/diagnosis/SystemFiles.h"

#include <string>

namespace core {

// "wireguard", "ppp", "tun", "vlan", "bridge", "wlan", ...; "tunnel" for a
// link without a link layer that says no more; empty for plain Ethernet and
// the unknown.
std::string linkKind(const SystemFiles &files, const std::string &interface);

// Whether traffic on such a link is carried off the LAN by a VPN or a dial-up.
bool isTunnelKind(const std::string &kind);

} // namespace core
