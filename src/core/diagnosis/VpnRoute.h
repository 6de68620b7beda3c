#pragma once
// Whether a VPN carries the default route: its client may have a kill
// switch that drops whatever does not go through the tunnel, the units'
// answers on the LAN included.

#include "core/diagnosis/Finding.h"
#include "core/diagnosis/LinkKind.h"
#include "core/diagnosis/RouteLookup.h"

namespace core {

CheckReport checkVpnRoute(const RouteLookup &routes, const LinkKindLookup &kindOf);

} // namespace core
