#pragma once
// Whether a setting message has left this process. Until one has, a result
// that could not be written means that nothing changed anywhere; once one
// has, the units may hold new settings, and the exit status must not let a
// script take the failure for "nothing sent" and send again.

namespace core {
class UnitSession;
}

namespace ctl {

// From now on, every setting message the session sends counts.
void countSettingsSentBy(core::UnitSession &session);
bool settingsSent();

// The exit status once output (standard output, the results file) could not
// be written, for a run that earned `earned`: before any setting message
// left, `beforeSending`; after, the higher of `earned` and
// EXIT_SENT_NOT_VERIFIED: a script that reads the status alone must learn
// that what it sent was not fully reported, even where a difference was
// found.
int exitAfterWriteFailure(int earned, int beforeSending);

} // namespace ctl
