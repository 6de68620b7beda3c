/*
 * Words the result of a set command, as text or as JSON, from the one SetReport that runSet fills
 * in step by step. Whether `sent` holds settings decides the main branch: without them there is
 * only the first reading to tell of, with them also what was asked, how many messages left and
 * what the check found. Within the check, the status decides which of its fields may be read.
 * outcomeOf folds both into the single outcome that the JSON names and the exit code rests on.
 */
#include "ctl/SetReport.h"

#include "core/text/CountWords.h"
#include "ctl/InterfaceJson.h"
#include "ctl/ItemText.h"
#include "ctl/JsonWriter.h"
#include "ctl/ReadingText.h"
#include "ctl/TextTable.h"
#include "ctl/UnitAddress.h"

namespace ctl {
namespace {

std::string valueText(const core::ItemAnswer &answer)
{
    std::string text;
    appendValueText(text, answer);
    return text;
}

// Needs `sent` to be set and an answer in `before` for each changed item, as both are
// dereferenced. runSet sees to it by sending only when every settable item answered.
std::string changesText(const SetReport &report)
{
    TextTable table;
    for (const SettingItem item : SETTABLE_ITEMS) {
        // Items that were not asked to change get no row, although their messages are sent as
        // well.
        if (!report.changes.value(item))
            continue;
        const std::string after = valueText(itemOf(*report.sent, item));
        const std::string before = valueText(*report.before.answer(item));
        // The comparison is between the shown texts, not the values. A flag that was on with byte
        // 31 and is asked to be on therefore reads "on (byte 31) -> on" and not "(as it was)".
        table.addRow(
            {"  " + std::string(itemLabel(item)), before == after ? after + " (as it was)" : before + " -> " + after});
    }
    return table.text();
}

std::string verificationText(const SetReport &report)
{
    const Verification &verification = report.verification;
    // Empty when no reading back was tried: the check was skipped, or the sending stopped part
    // way.
    const std::string at = report.verifiedAt ? report.verifiedAt->text() : std::string();
    switch (verification.status) {
    case VerificationStatus::Skipped: return "Not verified: " + verification.reason + ".\n";
    case VerificationStatus::Failed:
        return (at.empty() ? "Not verified: " : "Not verified at " + at + ": ") + verification.reason + '\n';
    case VerificationStatus::Passed:
        return "Verified at " + at + ": all " + core::countWord(SETTABLE_ITEMS.size()) + " settings read as asked.\n";
    case VerificationStatus::Differs:
    // These two go on to the table, which needs the reading; the statuses above return without
    // touching it.
    case VerificationStatus::Unanswered: break;
    }
    TextTable table;
    for (const SettingItem item : verification.differing)
        table.addRow({"  " + std::string(itemLabel(item)), "asked " + valueText(itemOf(*report.sent, item))
                                                               + ", the unit has "
                                                               + valueText(*verification.reading->answer(item))});
    // Both lists are gone through for either status, so a check that found differences also names
    // the items that stayed silent.
    for (const SettingItem item : verification.unanswered)
        table.addRow({"  " + std::string(itemLabel(item)),
                      "asked " + valueText(itemOf(*report.sent, item)) + ", " + std::string(NO_ANSWER_TEXT)});
    // Complete silence is tested first, so that it is not worded as a few items missing.
    const std::string found = verification.reading->answeredCount() == 0           ? "no answer"
                              : verification.status == VerificationStatus::Differs ? "differences"
                                                                                   : "items without an answer";
    return "Verification at " + at + " found " + found + ":\n" + table.text();
}

void writeSettingsJson(JsonWriter &json, const core::UnitSettings &settings)
{
    json.beginObject();
    for (const SettingItem item : SETTABLE_ITEMS) {
        json.key(itemKey(item));
        // Going through itemOf gives the asked settings the same form as the ones read, so a flag
        // that is on becomes {"on": true, "raw": 1} and the two can be compared member by member.
        writeValueJson(json, itemOf(settings, item));
    }
    json.endObject();
}

// The keys are the same for every status, with null where there is no address, reason or reading.
void writeVerificationJson(JsonWriter &json, const SetReport &report)
{
    const Verification &verification = report.verification;
    json.beginObject().key("status").string(statusKey(verification.status));
    const bool unread
        = verification.status == VerificationStatus::Skipped || verification.status == VerificationStatus::Failed;
    json.key("address");
    report.verifiedAt ? json.string(report.verifiedAt->text()) : json.null();
    json.key("reason");
    unread ? json.string(verification.reason) : json.null();
    json.key("read");
    // The cast to void is needed because writeReadingJson returns nothing while null() returns the
    // writer, and both arms of the conditional must agree in type.
    verification.reading ? writeReadingJson(json, *verification.reading) : void(json.null());
    json.key("differing");
    writeItemKeysJson(json, verification.differing);
    json.key("unanswered");
    writeItemKeysJson(json, verification.unanswered);
    json.endObject();
}

} // namespace

std::string setReportText(const SetReport &report)
{
    std::string text = unitHeading(report.address, report.heardOn) + '\n';
    // Has to return before changesText and verificationText, which dereference `sent`.
    if (!report.sent)
        return text + readingTable(report.before) + "Nothing sent: " + itemLabelsText(report.unanswered)
               + " did not answer, and the setting messages would have carried blanks in their place.\n";
    const std::string all = "the " + core::countWord(SETTABLE_ITEMS.size()) + " setting messages";
    // A partial sending gives both numbers, the messages that left and the full count, because the
    // unit then holds a mix of old and new settings.
    const std::string sending
        = report.messagesSent == SETTABLE_ITEMS.size()
              ? "Sent " + all + ".\n"
              : "Sent " + std::to_string(report.messagesSent) + " of " + all + "; the sending stopped there.\n";
    return text + "Changed:\n" + changesText(report) + sending + verificationText(report);
}

std::string setReportJson(const SetReport &report)
{
    std::string out;
    JsonWriter json(out);
    json.beginObject().key("address").string(report.address.text());
    writeInterfaceJson(json, interfaceText(report.heardOn));
    json.key("before");
    writeReadingJson(json, report.before);
    json.key("unanswered");
    writeItemKeysJson(json, report.unanswered);
    json.key("sent").boolean(report.sent.has_value());
    json.key("messages_sent").number(std::int64_t(report.messagesSent));
    json.key("asked");
    report.sent ? writeSettingsJson(json, *report.sent) : void(json.null());
    json.key("verification");
    // Null when nothing was sent, since runSet then returns before any check and the verification
    // says nothing about the unit.
    report.sent ? writeVerificationJson(json, report) : void(json.null());
    json.key("outcome").string(outcomeKey(outcomeOf(report)));
    json.endObject();
    return out + '\n';
}

// `sent` is tested before the status, which has a meaning only once settings went out. A sending
// that stopped part way carries the status Failed, so it ends as SentNotVerified like a check that
// got no answer.
SetOutcome outcomeOf(const SetReport &report)
{
    if (!report.sent)
        return SetOutcome::NothingSent;
    switch (report.verification.status) {
    case VerificationStatus::Passed: return SetOutcome::Verified;
    case VerificationStatus::Differs: return SetOutcome::Differs;
    case VerificationStatus::Skipped: return SetOutcome::SentUnchecked;
    case VerificationStatus::Unanswered:
    case VerificationStatus::Failed: break;
    }
    return SetOutcome::SentNotVerified;
}

std::string_view outcomeKey(SetOutcome outcome)
{
    switch (outcome) {
    case SetOutcome::NothingSent: return "nothing-sent";
    case SetOutcome::Verified: return "verified";
    case SetOutcome::Differs: return "differs";
    case SetOutcome::SentNotVerified: return "sent-not-verified";
    case SetOutcome::SentUnchecked: return "sent-unchecked";
    }
    // Reached only by a value that is none of the outcomes above. Without a default case a
    // compiler can warn when a new outcome has no key.
    return {};
}

} // namespace ctl
