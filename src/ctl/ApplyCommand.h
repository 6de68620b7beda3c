#pragma once

#include "ctl/CommandLine.h"

namespace core {
class UnitSession;
}

namespace ctl {

// Reads the plan, takes inventory, then gives each planned unit that holds
// other settings the ones its row asks, one unit after another, each read
// again before and read back by MAC after; stops at the first unit that
// changed without being asked. With --dry-run, tells what would be sent and
// sends no setting message. Ends with the highest code any row earned.
int runApply(const Invocation &invocation, core::UnitSession &session);

} // namespace ctl
