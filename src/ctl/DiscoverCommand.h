#pragma once

#include "ctl/CommandLine.h"

namespace core {
class UnitSession;
}

namespace ctl {

// Sends the discovery through every interface, collects answers for the
// wait, and lists each unit once per interface; EXIT_NO_ANSWER when none
// answered.
int runDiscover(const Invocation &invocation, core::UnitSession &session);

} // namespace ctl
