#pragma once

#include "ctl/CommandLine.h"

namespace core {
class UnitSession;
}

namespace ctl {

// Reads the unit at the invocation's address and prints every item, marking
// those that did not answer; EXIT_NO_ANSWER when none did.
int runGet(const Invocation &invocation, core::UnitSession &session);

} // namespace ctl
