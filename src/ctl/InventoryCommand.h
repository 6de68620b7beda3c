#pragma once

#include "ctl/CommandLine.h"

namespace core {
class UnitSession;
}

namespace ctl {

// Sends the discovery through every interface, collects answers for the
// wait, then reads every unit that answered at once and lists one row per
// unit, keyed by MAC. EXIT_NO_ANSWER when no unit answered or one was read
// incompletely.
int runInventory(const Invocation &invocation, core::UnitSession &session);

} // namespace ctl
