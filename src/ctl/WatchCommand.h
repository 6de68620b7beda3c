#pragma once

#include "ctl/CommandLine.h"

namespace ctl {

// Listens on the program's port and prints every unit message as it
// arrives, until SIGINT or SIGTERM; then, on standard error, how many were
// shown and how many were dropped before they could be.
int runWatch(const Invocation &invocation);

} // namespace ctl
