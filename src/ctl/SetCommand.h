#pragma once

#include "ctl/CommandLine.h"

namespace core {
class UnitSession;
}

namespace ctl {

// Reads the unit, refuses (EXIT_NO_ANSWER, nothing sent) unless all seven
// settable items answered, sends the seven setting messages with the given
// values changed, then reads the unit back and reports what differs
// (EXIT_DIFFERS). Once a message has left, a check that cannot be made (no
// answer, a socket error) ends with EXIT_SENT_NOT_VERIFIED, never with a
// code that could mean nothing was sent.
int runSet(const Invocation &invocation, core::UnitSession &session);

} // namespace ctl
