#include "ctl/SetCommand.h"

#include "core/session/UnitSession.h"
#include "ctl/ExitCodes.h"
#include "ctl/Failure.h"
#include "ctl/ItemText.h"
#include "ctl/ReadingText.h"
#include "ctl/SetReport.h"
#include "ctl/StandardOutput.h"
#include "ctl/UnitAddress.h"
#include "ctl/UnitReader.h"

namespace ctl {
namespace {

void print(const Invocation &invocation, const SetReport &report)
{
    writeStandardOutput(invocation.format == OutputFormat::Json ? setReportJson(report) : setReportText(report));
}

int exitCode(const Verification &verification)
{
    switch (verification.status) {
    case VerificationStatus::Passed:
    case VerificationStatus::Skipped: return EXIT_DONE;
    case VerificationStatus::Differs: return EXIT_DIFFERS;
    case VerificationStatus::Unanswered: return EXIT_NO_ANSWER;
    }
    return EXIT_DONE;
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
    // DHCP on goes to the unit where it is now: the IP setting, if any, is
    // still to come.
    session.writeSettings(report.address.text(), settings, report.heardOn);
    report.sent = settings;

    if (!invocation.verify) {
        report.verification = skippedVerification("--no-verify was given");
    } else if (invocation.changes.dhcp == true) {
        report.verification = skippedVerification("with DHCP on, the unit's new address is unknown");
    } else {
        // A unit given a new IP answers there, on the same link.
        report.verifiedAt = invocation.changes.ip ? core::Ipv4Address(*invocation.changes.ip) : report.address;
        report.verification = verifyReading(reader.read(report.verifiedAt, report.heardOn, invocation.wait), settings);
    }
    print(invocation, report);
    return exitCode(report.verification);
}

} // namespace ctl
