#include "ctl/SetCommand.h"

#include "core/net/LinkError.h"
#include "core/session/UnitSession.h"
#include "core/text/CountWords.h"
#include "ctl/ExitCodes.h"
#include "ctl/Failure.h"
#include "ctl/ItemText.h"
#include "ctl/ReadingText.h"
#include "ctl/SetReport.h"
#include "ctl/StandardOutput.h"
#include "ctl/UnitAddress.h"
#include "ctl/UnitReader.h"

#include <QScopeGuard>

namespace ctl {
namespace {

void print(const Invocation &invocation, const SetReport &report)
{
    writeStandardOutput(invocation.format == OutputFormat::Json ? setReportJson(report) : setReportText(report));
}

int exitCode(SetOutcome outcome)
{
    switch (outcome) {
    case SetOutcome::Verified:
    case SetOutcome::SentUnchecked: return EXIT_DONE;
    case SetOutcome::Differs: return EXIT_DIFFERS;
    case SetOutcome::SentNotVerified: return EXIT_SENT_NOT_VERIFIED;
    case SetOutcome::NothingSent: break;
    }
    return EXIT_NO_ANSWER;
}

// Why the unit's state is unknown, for standard error.
std::string notVerifiedText(const SetReport &report)
{
    const Verification &verification = report.verification;
    if (verification.status == VerificationStatus::Failed)
        return verification.reason;
    const std::string at = report.verifiedAt->text();
    if (verification.reading->answeredCount() == 0)
        return "no answer from " + at;
    return itemLabelsText(verification.unanswered) + " did not answer from " + at;
}

// Sends the setting messages, counting in the report what left; false when
// the sending stopped part way, the failure noted as the check's. A failure
// before the first has left is the command's own: it raises.
bool send(core::UnitSession &session, SetReport &report, const core::UnitSettings &settings)
{
    report.sent = settings;
    const auto connection
        = QObject::connect(&session, &core::UnitSession::settingMessageSent, [&report] { ++report.messagesSent; });
    const auto disconnect = qScopeGuard([&] { QObject::disconnect(connection); });
    try {
        // DHCP on goes to the unit where it is now: the IP setting, if any,
        // is still to come.
        session.writeSettings(report.address.text(), settings, report.heardOn);
    } catch (const core::LinkError &failure) {
        if (report.messagesSent == 0)
            throw;
        report.verification = failedVerification(failureText(failure));
        return false;
    }
    return true;
}

void verify(const Invocation &invocation, UnitReader &reader, SetReport &report)
{
    if (!invocation.verify) {
        report.verification = skippedVerification("--no-verify was given");
        return;
    }
    if (invocation.changes.dhcp == true) {
        report.verification = skippedVerification("with DHCP on, the unit's new address is unknown");
        return;
    }
    // A unit given a new IP answers there, on the same link.
    report.verifiedAt = invocation.changes.ip ? core::Ipv4Address(*invocation.changes.ip) : report.address;
    try {
        report.verification = verifyReading(reader.read(*report.verifiedAt, report.heardOn, invocation.wait),
                                            *report.sent);
    } catch (const core::LinkError &failure) {
        report.verification = failedVerification(failureText(failure));
    }
}

} // namespace

int runSet(const Invocation &invocation, core::UnitSession &session)
{
    SetReport report;
    report.address = resolveUnitAddress(invocation.address);
    report.changes = invocation.changes;
    UnitReader reader(session);
    report.heardOn = reader.hearingInterface(report.address);
    report.before = reader.read(report.address, report.heardOn, invocation.wait);
    report.unanswered = report.before.unanswered(SETTABLE_ITEMS);
    if (!report.unanswered.empty()) {
        print(invocation, report);
        complain("nothing sent to " + report.address.text() + ": " + itemLabelsText(report.unanswered)
                 + " did not answer");
        return EXIT_NO_ANSWER;
    }

    core::UnitSettings settings = report.before.settings();
    invocation.changes.applyTo(settings);
    // A sending that stopped part way left a mix on the unit: nothing to
    // check it against.
    if (send(session, report, settings))
        verify(invocation, reader, report);
    print(invocation, report);
    const SetOutcome outcome = outcomeOf(report);
    if (outcome == SetOutcome::SentNotVerified)
        complain((report.messagesSent == SETTABLE_ITEMS.size()
                      ? std::string("sent")
                      : "sent " + std::to_string(report.messagesSent) + " of the "
                            + core::countWord(SETTABLE_ITEMS.size()) + " setting messages")
                 + " to " + report.address.text() + ", not verified: " + notVerifiedText(report));
    return exitCode(outcome);
}

} // namespace ctl
