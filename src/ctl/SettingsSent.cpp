/*
 * Keeps one process-wide flag, raised by a session's signal and never lowered, that decides which
 * exit status a failed write of the results ends with.
 */
#include "ctl/SettingsSent.h"

#include "core/session/UnitSession.h"
#include "ctl/ExitCodes.h"

#include <algorithm>

namespace ctl {
namespace {

bool anySent = false;

} // namespace

void countSettingsSentBy(core::UnitSession &session)
{
    QObject::connect(&session, &core::UnitSession::settingMessageSent, [] { anySent = true; });
}

bool settingsSent()
{
    return anySent;
}

int exitAfterWriteFailure(int earned, int beforeSending)
{
    if (!anySent)
        return beforeSending;
    return std::max(earned, EXIT_SENT_NOT_VERIFIED);
}

} // namespace ctl
