#pragma once
// What kind of link an interface is, as the kernel says (not as its name
// suggests: anyone can call a VPN "eth1").

#include "core/diagnosis/SystemFiles.h"
#include "core/diagnosis/SystemPrograms.h"

#include <functional>
#include <string>

namespace core {

// "wireguard", "ppp", "tun", "vlan", "bridge", "wlan", ...; "tunnel" for a
// link without a link layer that says no more; empty for plain Ethernet and
// the unknown.
using LinkKindLookup = std::function<std::string(const std::string &interface)>;

// As /sys/class/net/IF tells it (uevent's DEVTYPE, tun_flags, type). /sys
// shows the network namespace it was mounted in, not always the caller's.
std::string linkKind(const SystemFiles &files, const std::string &interface);

// As the kernel tells the caller's namespace over netlink (`ip -d link`:
// IFLA_INFO_KIND and the link type), then as /sys tells it.
std::string systemLinkKind(const std::string &interface);
// The same through PROGRAMS' ip: tests give programs of their own.
std::string linkKindAsking(const SystemPrograms &programs, const std::string &interface);

// Whether traffic on such a link is carried off the LAN by a VPN or a dial-up.
bool isTunnelKind(const std::string &kind);

} // namespace core
