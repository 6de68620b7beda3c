#pragma once
// What pellar-ctl's sessions keep of what they hear: no event log. A command
// prints what it needs as it comes, or from the unit list when its wait ends;
// a log it never shows would only grow with every message a flood brings.

#include "core/session/SessionKeeping.h"

namespace ctl {

inline constexpr core::SessionKeeping CTL_KEEPING{.eventLog = false};

} // namespace ctl
