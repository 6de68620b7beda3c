#pragma once

#include "core/message/Ipv4.h"
#include "core/net/NetworkInterfaces.h"

#include <string>

namespace ctl {

// The unit's ADDRESS as a number: dotted text as it stands, anything else
// looked up by the resolver, as the program looks up its targets. Raises
// the program's socket texts when the lookup fails.
core::Ipv4Address resolveUnitAddress(const std::string &text);

using core::interfaceText;

} // namespace ctl
