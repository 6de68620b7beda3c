#pragma once
// Several units answering a discovery at one address: a unicast to it reaches
// one of them, whichever the sender's ARP cache names, and a broadcast setting
// may reach any or all of them. How that is told before settings are sent.

#include "core/message/Ipv4.h"

#include <QString>

#include <cstddef>
#include <string_view>

namespace core {

// "2 units answered at 192.168.0.100 on eth0"; without " on ..." when the
// interface is not known (an empty name). The name is the kernel's, shown
// with its control and reordering characters escaped.
QString sharedAddressNote(std::size_t answers, Ipv4Address address, std::string_view interfaceName);

// The question before settings are sent to such an address.
QString sharedAddressQuestion(std::size_t answers, Ipv4Address address);

} // namespace core
