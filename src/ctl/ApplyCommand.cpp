#include "ctl/ApplyCommand.h"

#include "ctl/ExitCodes.h"
#include "ctl/Failure.h"

namespace ctl {

int runApply(const Invocation &, core::UnitSession &)
{
    complain("apply is not built yet");
    return EXIT_NO_ANSWER;
}

} // namespace ctl
