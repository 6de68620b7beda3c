#include "core/apply/PlanApplier.h"

#include "core/apply/ApplyReport.h"
#include "core/net/LinkError.h"
#include "core/settings/SettingMessages.h"
#include "core/settings/ValueText.h"
#include "core/text/CountWords.h"

#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace core {
namespace {

using std::chrono::milliseconds;

// A reading of one unit at most: two rounds of the eight queries, each
// followed by the wait for answers.
constexpr milliseconds ONE_UNIT_READING
    = 2 * (int(QUERIED_ITEMS.size()) * UnitSession::QUERY_PAUSE + FleetReader::ANSWER_WAIT);
// A reading of every unit of an inventory at once ends itself after its two
// rounds however many units there are; sending their queries takes a while.
constexpr milliseconds INVENTORY_READING{60000};
constexpr milliseconds SETTINGS_SENDING
    = int(std::tuple_size_v<decltype(settingMessages(UnitSettings{}))>) * UnitSession::SETTING_PAUSE;

using Place = std::pair<std::uint32_t, unsigned>; // address and interface

// What a reading says about the unit that was expected there, if it is not
// that unit: "no answer at 10.0.0.3", "10.0.0.3 answers as AB-CD-EF-01-02-03".
std::optional<std::string> notTheUnit(const FleetUnit &read, const MacAddress &expected)
{
    const std::optional<MacAddress> mac = read.mac();
    if (!mac)
        return "no answer at " + read.address.text();
    if (*mac != expected)
        return read.address.text() + " answers as " + formatMac(*mac);
    return std::nullopt;
}

// A reading that lacks the answer to a settable item cannot be compared with what is expected, so
// callers test this before they trust differences().
bool holdsSettable(const FleetUnit &read)
{
    for (const SettingItem item : SETTABLE_ITEMS)
        if (!read.answer(item))
            return false;
    return true;
}

std::string unsentText(const UnitSettings &sent, const UnitSettings &read, const std::vector<SettingItem> &items)
{
    std::string text;
    for (const SettingItem item : items) {
        if (!text.empty())
            text += ", ";
        text += std::string(itemKey(item)) + " sent " + quotedValueUtf8(heldValue(sent, item)) + ", reads "
                + quotedValueUtf8(heldValue(read, item));
    }
    return text;
}

} // namespace

PlanApplier::PlanApplier(UnitSession &session, ApplyPlan plan, std::vector<FleetUnit> inventory, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_plan(std::move(plan))
    , m_inventory(std::move(inventory))
    , m_discover([&session] { session.discoverUnits(); })
    , m_reader(session)
    , m_writer(session)
    , m_expectedAt(m_inventory.size())
{
    for (std::size_t unit = 0; unit < m_inventory.size(); ++unit) {
        const FleetUnit &read = m_inventory[unit];
        // Several units at one address answer a reading there as one of them,
        // the one a unicast reaches: it is checked all the same, as a unit
        // there may take settings meant for another.
        if (read.mac())
            m_expectedAt[unit] = Expected{read.address, read.settings(), read.conflict()};
    }
    m_discoveryTimer.setSingleShot(true);
    connect(&m_discoveryTimer, &QTimer::timeout, this, &PlanApplier::readLocated);
    connect(&m_reader, &FleetReader::finished, this, &PlanApplier::readingDone);
    connect(&m_writer, &SettingsWriter::finished, this, &PlanApplier::readBack);
    connect(&m_writer, &SettingsWriter::failed, this, [this](const std::string &reason) {
        const std::size_t sent = m_writer.sentCount();
        if (sent == 0) {
            forget(*current().unit);
            finishRow(RowOutcome::Refused, "nothing could be sent: " + reason);
        } else {
            markSent();
            forget(*current().unit);
            const std::string part = "sent " + std::to_string(sent) + " of the " + countWord(SETTABLE_COUNT);
            finishRow(RowOutcome::SentNotVerified, part + " setting messages, then: " + reason);
        }
        next();
    });
}

bool PlanApplier::start()
{
    if (!m_session.tryHoldConversation(this))
        return false;
    m_reader.holdConversationFor(this);
    m_running = true;
    QTimer::singleShot(0, this, &PlanApplier::next);
    return true;
}

void PlanApplier::end()
{
    m_stage = Stage::Idle;
    m_running = false;
    m_session.releaseConversation(this);
    Q_EMIT finished();
}

void PlanApplier::cancel()
{
    // Only next() looks at this flag, so a row already under way is still written and read back.
    m_cancelled = true;
}

void PlanApplier::abandon(const std::string &why)
{
    if (!m_running)
        return;
    const Stage stage = m_stage;
    // What the reader hands over as it is cancelled belongs to no stage.
    m_stage = Stage::Idle;
    m_writer.stop();
    m_discoveryTimer.stop();
    m_reader.cancel();
    if (m_next > 0 && current().toApply()) {
        if (stage == Stage::Writing && m_writer.sentCount() > 0)
            markSent();
        finishRow(current().sent ? RowOutcome::SentNotVerified : RowOutcome::NotSent, why);
    }
    stopRemaining(why);
    end();
}

milliseconds PlanApplier::timeBound() const
{
    const milliseconds row = 3 * ONE_UNIT_READING + SETTINGS_SENDING + m_settle + INVENTORY_READING;
    return int(m_plan.order.size()) * row + 2 * INVENTORY_READING + m_discoveryWait;
}

void PlanApplier::next()
{
    // Cancelling still falls through to the closing check below when settings have gone out.
    if (m_cancelled && m_next < m_plan.order.size()) {
        stopRemaining("cancelled before it was sent");
        m_next = m_plan.order.size();
    }
    if (m_next == m_plan.order.size()) {
        m_finalCheck = true;
        if (m_sentRows.empty())
            end();
        else
            checkAll();
        return;
    }
    // m_next counts the rows begun, so the current row is order[m_next - 1]; current() and
    // currentUnit() are valid only after this increment.
    ++m_next;
    Q_EMIT rowStarted(m_plan.order[m_next - 1]);
    const FleetUnit &unit = currentUnit();
    // Only the address, interface and name are copied, so no answer from the inventory can pass
    // for a fresh one.
    FleetUnit target;
    target.address = unit.address;
    target.interfaceIndex = unit.interfaceIndex;
    target.name = unit.name;
    m_stage = Stage::ReadBefore;
    m_reader.start({target});
}

void PlanApplier::readingDone()
{
    switch (m_stage) {
    case Stage::ReadBefore: takeReadBefore(); break;
    case Stage::ReadBack: takeReadBack(); break;
    case Stage::CheckAll: takeCheckAll(); break;
    case Stage::Locating: takeLocated(); break;
    case Stage::Idle:
    case Stage::Writing:
    case Stage::Discovering: break;
    }
}

void PlanApplier::takeReadBefore()
{
    const FleetUnit &read = m_reader.units().front();
    PlannedUnit &planned = current();
    const MacAddress mac = *currentUnit().mac();
    if (const auto other = notTheUnit(read, mac)) {
        m_before = {RowOutcome::Moved, *other};
    } else if (!holdsSettable(read)) {
        m_before = {RowOutcome::Refused, "read in part right before its settings"};
    } else if (const auto changed = differences(planned.before, read.settings()); !changed.empty()) {
        m_before = {RowOutcome::Refused,
                    "changed since the inventory: " + changesText(planned.before, read.settings(), changed)};
    } else {
        m_before = {};
    }
    if (m_before.outcome != RowOutcome::Pending) {
        // Once settings have left, they may be what moved or changed it:
        // the check of every unit tells, and names it collateral then.
        if (!m_sentRows.empty()) {
            checkAll();
            return;
        }
        forget(*planned.unit);
        finishRow(m_before.outcome, m_before.detail);
        next();
        return;
    }
    if (const auto holder = stillHeld(planned)) {
        finishRow(RowOutcome::Refused, "ip " + dottedText(planned.after.ip) + " is still held by "
                                           + formatMac(*m_inventory[*holder].mac()) + ", which did not move");
        next();
        return;
    }
    m_stage = Stage::Writing;
    m_writer.start(currentUnit().address.text(), planned.after, currentUnit().interfaceIndex);
}

// A unit whose new address was held when the plan was made waits for the
// holder to move: if that went wrong, the address may be held still.
std::optional<std::size_t> PlanApplier::stillHeld(const PlannedUnit &planned) const
{
    const FleetUnit &unit = m_inventory[*planned.unit];
    const Ipv4Address newAddress(planned.after.ip);
    if (newAddress == unit.address)
        return std::nullopt;
    for (std::size_t other = 0; other < m_inventory.size(); ++other) {
        const FleetUnit &holder = m_inventory[other];
        if (other == *planned.unit || holder.interfaceIndex != unit.interfaceIndex || holder.address != newAddress)
            continue;
        const bool moved = m_expectedAt[other] && m_expectedAt[other]->address != newAddress;
        if (!moved && holder.mac())
            return other;
    }
    return std::nullopt;
}

void PlanApplier::readBack()
{
    markSent();
    const PlannedUnit &planned = current();
    m_readBackAt = readBackAddress(currentUnit(), planned.before, planned.after);
    // With no address to read at, the row ends as applied on the strength of the sending alone,
    // and later checks leave the unit out.
    if (!m_readBackAt) {
        forget(*planned.unit);
        finishRow(RowOutcome::Applied, "not read back: with DHCP on, its new address is the DHCP server's to give");
        next();
        return;
    }
    // The deadline is set once per row, so all repeated readings share the same settling time.
    m_settleEnd = std::chrono::steady_clock::now() + m_settle;
    readBackAgain();
}

void PlanApplier::readBackAgain()
{
    FleetUnit target;
    target.address = *m_readBackAt;
    target.interfaceIndex = currentUnit().interfaceIndex;
    target.name = currentUnit().name;
    m_stage = Stage::ReadBack;
    m_reader.start({target});
}

void PlanApplier::takeReadBack()
{
    const FleetUnit &read = m_reader.units().front();
    const PlannedUnit &planned = current();
    const std::optional<std::string> other = notTheUnit(read, *currentUnit().mac());
    const std::vector<SettingItem> differing = differences(planned.after, read.settings());
    if (!other && holdsSettable(read) && differing.empty()) {
        // From here on checks look for the unit at its new address, and stillHeld() sees its old
        // one as given up.
        m_expectedAt[*planned.unit] = Expected{*m_readBackAt, planned.after};
        finishRow(RowOutcome::Applied, "read back at " + m_readBackAt->text());
        next();
        return;
    }
    // This test follows the success test, so a matching reading counts even when it ends late.
    // With 3000 ms, a mismatch at 2900 ms leads to another reading, and one at 3100 ms is final.
    if (std::chrono::steady_clock::now() < m_settleEnd) {
        readBackAgain();
        return;
    }
    forget(*planned.unit);
    if (other)
        finishRow(RowOutcome::SentNotVerified, *other);
    else if (!holdsSettable(read))
        finishRow(RowOutcome::SentNotVerified, "read in part at " + read.address.text());
    else
        finishRow(RowOutcome::Differs, unsentText(planned.after, read.settings(), differing));
    next();
}

void PlanApplier::checkAll()
{
    std::vector<FleetUnit> targets;
    // m_checkedUnits runs parallel to the targets. If unit 1 of units 0 to 2 was forgotten, it
    // holds 0 and 2, and the second reading belongs to unit 2.
    m_checkedUnits.clear();
    for (std::size_t unit = 0; unit < m_inventory.size(); ++unit) {
        if (!m_expectedAt[unit])
            continue;
        FleetUnit target;
        target.address = m_expectedAt[unit]->address;
        target.interfaceIndex = m_inventory[unit].interfaceIndex;
        target.name = m_inventory[unit].name;
        targets.push_back(std::move(target));
        m_checkedUnits.push_back(unit);
    }
    m_stage = Stage::CheckAll;
    m_reader.start(std::move(targets));
}

void PlanApplier::takeCheckAll()
{
    const std::vector<FleetUnit> &read = m_reader.units();
    for (std::size_t index = 0; index < read.size() && index < m_checkedUnits.size(); ++index) {
        const std::size_t unit = m_checkedUnits[index];
        const Expected &expected = *m_expectedAt[unit];
        CollateralFinding finding;
        finding.unit = unit;
        if (const auto other = notTheUnit(read[index], *m_inventory[unit].mac())) {
            // Where several units answer, another of them may be the one
            // the reading reached.
            if (expected.shared && read[index].mac())
                continue;
            finding.change = *other;
            finding.cause = m_sentRows.back();
        } else if (!holdsSettable(read[index])) {
            continue; // nothing to tell it by
        } else if (const auto changed = differences(expected.settings, read[index].settings()); !changed.empty()) {
            finding.change = changesText(expected.settings, read[index].settings(), changed);
            finding.cause = causeOf(read[index].settings(), changed);
        } else {
            continue;
        }
        m_findings.push_back(finding);
    }
    const bool stopping = !m_findings.empty();
    for (const CollateralFinding &finding : m_findings)
        markCollateral(finding);
    if (m_stage == Stage::CheckAll && !m_finalCheck && current().toApply()) {
        // Read again as changed, yet the check found all as expected.
        forget(*current().unit);
        finishRow(m_before.outcome, m_before.detail);
    }
    m_stage = Stage::Idle;
    if (stopping) {
        m_stopped = true;
        stopRemaining("not sent: apply stopped when a unit changed unasked");
        locate();
        return;
    }
    if (m_finalCheck)
        end();
    else
        next();
}

void PlanApplier::markCollateral(const CollateralFinding &finding)
{
    for (std::size_t row = 0; row < m_plan.rows.size(); ++row) {
        PlannedUnit &planned = m_plan.rows[row];
        if (planned.unit != finding.unit)
            continue;
        std::optional<MacAddress> cause;
        if (finding.cause)
            cause = m_inventory[*m_plan.rows[*finding.cause].unit].mac();
        planned.result = {RowOutcome::Collateral, collateralDetail(finding.change, cause)};
        Q_EMIT rowFinished(row);
    }
}

void PlanApplier::locate()
{
    m_stage = Stage::Discovering;
    try {
        m_discover();
    } catch (const LinkError &failure) {
        for (CollateralFinding &finding : m_findings)
            finding.now = Whereabouts{failure.what(), {}, {}, false};
        end();
        return;
    }
    m_discoveryTimer.start(m_discoveryWait);
}

void PlanApplier::readLocated()
{
    m_stage = Stage::Locating;
    m_reader.start();
}

// Each unit that changed unasked where a reading now hears its MAC, and
// beside whom when several units answer there: the units known there, heard
// there now, or else where they were read back or the inventory read them.
void PlanApplier::takeLocated()
{
    m_stage = Stage::Idle;
    const std::vector<FleetUnit> &heard = m_reader.units();
    std::map<MacAddress, std::vector<std::size_t>> heardByMac;
    std::vector<UnitPlace> shared;
    std::set<unsigned> interfaces;
    for (std::size_t index = 0; index < heard.size(); ++index) {
        const FleetUnit &unit = heard[index];
        interfaces.insert(unit.interfaceIndex);
        if (const auto mac = unit.mac())
            heardByMac[*mac].push_back(index);
        if (unit.conflict())
            shared.push_back({unit.address, unit.interfaceIndex, unit.discoveryAnswers, {}});
    }
    std::map<Place, std::vector<std::size_t>> knownAt;
    for (std::size_t unit = 0; unit < m_inventory.size(); ++unit) {
        const FleetUnit &read = m_inventory[unit];
        const auto nowHeard = read.mac() ? heardByMac.find(*read.mac()) : heardByMac.end();
        if (nowHeard != heardByMac.end()) {
            for (const std::size_t index : nowHeard->second)
                knownAt[{heard[index].address.number(), heard[index].interfaceIndex}].push_back(unit);
            continue;
        }
        const Ipv4Address address = m_expectedAt[unit] ? m_expectedAt[unit]->address : read.address;
        knownAt[{address.number(), read.interfaceIndex}].push_back(unit);
    }
    for (CollateralFinding &finding : m_findings) {
        Whereabouts now;
        now.namesInterfaces = interfaces.size() > 1;
        const auto found = heardByMac.find(*m_inventory[finding.unit].mac());
        if (found == heardByMac.end()) {
            now.shared = shared;
        } else {
            for (const std::size_t index : found->second) {
                const FleetUnit &unit = heard[index];
                UnitPlace place{unit.address, unit.interfaceIndex, unit.discoveryAnswers, {}};
                if (unit.conflict())
                    for (const std::size_t other : knownAt[{unit.address.number(), unit.interfaceIndex}])
                        if (other != finding.unit)
                            place.beside.push_back(other);
                now.foundAt.push_back(std::move(place));
            }
        }
        finding.now = std::move(now);
    }
    end();
}

// The last row sent whose settings the unit now holds where it changed;
// otherwise the last row sent.
std::optional<std::size_t> PlanApplier::causeOf(const UnitSettings &now, const std::vector<SettingItem> &changed) const
{
    for (auto row = m_sentRows.rbegin(); row != m_sentRows.rend(); ++row) {
        const UnitSettings &sent = m_plan.rows[*row].after;
        const bool took = std::all_of(changed.begin(), changed.end(),
                                      [&](SettingItem item) { return sameHeldValue(sent, now, item); });
        if (took)
            return *row;
    }
    if (m_sentRows.empty())
        return std::nullopt;
    return m_sentRows.back();
}

void PlanApplier::markSent()
{
    const std::size_t row = m_plan.order[m_next - 1];
    m_plan.rows[row].sent = true;
    if (m_sentRows.empty() || m_sentRows.back() != row)
        m_sentRows.push_back(row);
}

void PlanApplier::forget(std::size_t unit)
{
    m_expectedAt[unit].reset();
}

void PlanApplier::finishRow(RowOutcome outcome, std::string detail)
{
    // Stores the result before the signal so that slots can read it from plan(). It does not
    // advance the run: the caller goes on with next() or a check.
    m_stage = Stage::Idle;
    current().result = {outcome, std::move(detail)};
    Q_EMIT rowFinished(m_plan.order[m_next - 1]);
}

void PlanApplier::stopRemaining(const std::string &why)
{
    // With m_next at 2 of 5, this covers positions 2 to 4, and the current row at position 1 is
    // handled after the loop. Rows no longer pending, such as collateral ones, keep their result.
    for (std::size_t index = m_next; index < m_plan.order.size(); ++index) {
        const std::size_t row = m_plan.order[index];
        if (!m_plan.rows[row].toApply())
            continue;
        m_plan.rows[row].result = {RowOutcome::NotSent, why};
        Q_EMIT rowFinished(row);
    }
    // The row being read when the run stopped was not sent either.
    if (m_next > 0 && current().toApply()) {
        current().result = {RowOutcome::NotSent, why};
        Q_EMIT rowFinished(m_plan.order[m_next - 1]);
    }
    // Moved only now, because current() above depends on the old value.
    m_next = m_plan.order.size();
}

} // namespace core
