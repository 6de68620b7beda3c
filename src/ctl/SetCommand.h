#pragma once

#include "ctl/CommandLine.h"

namespace core {
class UnitSession;
}

namespace ctl {

// Reads the unit, refuses (EXIT_NO_ANSWER, nothing sent) unless all seven
// settable items answered, sends the seven setting messages with the given
// values changed, then reads the unit back and reports what differs
// (EXIT_DIFFERS) or did not answer (EXIT_NO_ANSWER).
int runSet(const Invocation &invocation, core::UnitSession &session);

} // namespace ctl
