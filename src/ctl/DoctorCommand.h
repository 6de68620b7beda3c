#pragma once

#include "ctl/CommandLine.h"

namespace ctl {

// Checks what a discovery needs and tells what it found: whether port 33333
// is free (and who holds it), the interfaces a discovery goes through and
// their broadcast routes, and what one discovery sent and got back.
// EXIT_SOCKET_FAILURE when the port is held or a send failed,
// EXIT_NO_ANSWER when no unit answered, else EXIT_DONE.
int runDoctor(const Invocation &invocation);

} // namespace ctl
