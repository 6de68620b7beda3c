/*
 * Decides what a received datagram does to the units and gathers the result in an Outcome for the
 * caller to send and print. handle() filters by sender, destination and form, records which unit
 * the sender addressed directly, then takes the setting, discovery or query path. That record
 * later directs the sender's broadcast settings, so datagrams must be handled in the order they
 * came. Units are known by their index in m_units, and m_unitByAddress has to be rebuilt whenever
 * a unit's address changes.
 */
#include "UnitSet.h"

#include "MessageText.h"
#include "SimAddress.h"

#include <numeric>

namespace unitsim {

namespace {

// Recipients are cleared as well, so that a datagram already assigned to units is shown as having
// reached nobody.
void ignore(Outcome &outcome, const std::string &reason)
{
    outcome.recipients.clear();
    outcome.notes.push_back("ignored: " + reason);
}

} // namespace

UnitSet::UnitSet(std::vector<SimUnit> units, AddressRanges senderRanges, BroadcastSettings broadcastSettings)
    : m_units(std::move(units))
    , m_senderRanges(std::move(senderRanges))
    , m_broadcastSettings(broadcastSettings)
{
    indexAddresses();
}

void UnitSet::indexAddresses()
{
    m_unitByAddress.clear();
    // try_emplace() keeps the entry that is there already: with the units at indexes 0 and 3 on
    // one address, index 0 stays.
    for (std::size_t index = 0; index < m_units.size(); ++index)
        m_unitByAddress.try_emplace(toNumber(m_units[index].address), index);
}

std::optional<std::size_t> UnitSet::unitAt(const Octets &address) const
{
    const auto found = m_unitByAddress.find(toNumber(address));
    if (found == m_unitByAddress.end())
        return std::nullopt;
    return found->second;
}

Outcome UnitSet::handle(const Datagram &datagram)
{
    Outcome outcome;
    // Tested before anything is recorded, so a sender outside the ranges never gets an entry in
    // m_addressed.
    if (!m_senderRanges.contains(datagram.sender)) {
        ignore(outcome, "the sender is outside " + m_senderRanges.text());
        return outcome;
    }
    const bool broadcast = isBroadcast(datagram.destination);
    const auto addressed = unitAt(datagram.destination);
    if (!broadcast && !addressed) {
        ignore(outcome, "no unit at " + dottedText(datagram.destination));
        return outcome;
    }
    const MessageReader message(datagram.data);
    if (!message.isUnitMessage()) {
        ignore(outcome, "not a unit message");
        return outcome;
    }
    if (addressed) {
        // Recorded before the code is looked at, so a query, a setting and even an unknown code
        // all count as addressing the unit. The first contact creates the sender's entry.
        Addressed &bySender = m_addressed[datagram.sender];
        bySender.last = *addressed;
        bySender.when[*addressed] = datagram.arrival;
    }

    const std::uint8_t code = message.code();
    // Settings leave before the recipients are filled in below, because a broadcast setting goes
    // to chosen units and not to all of them.
    if (isSettingCode(code)) {
        takeSetting(code, datagram, addressed, outcome);
        return outcome;
    }
    if (broadcast) {
        outcome.recipients.resize(m_units.size());
        std::iota(outcome.recipients.begin(), outcome.recipients.end(), std::size_t{0});
    } else {
        // A unit is certain to be present here: a datagram that is neither broadcast nor for a
        // unit's address has returned above.
        outcome.recipients = {*addressed};
    }
    if (code == CODE_DISCOVER)
        answerDiscovery(outcome);
    else if (isQueryCode(code))
        answerQuery(code, outcome);
    else if (code == CODE_MAC)
        ignore(outcome, "the MAC address cannot be set");
    else
        ignore(outcome, "no unit knows code " + std::to_string(code));
    return outcome;
}

void UnitSet::answerDiscovery(Outcome &outcome) const
{
    for (const std::size_t index : outcome.recipients) {
        const SimUnit &unit = m_units[index];
        if (unit.silent)
            outcome.notes.push_back(unitLabel(unit) + " is silent: no answer");
        else
            outcome.answers.push_back({index, discoveryAnswer(unit)});
    }
}

void UnitSet::answerQuery(std::uint8_t code, Outcome &outcome) const
{
    // isQueryCode() has let through 100 to 199 only, so the difference cannot wrap: code 112 asks
    // for item 12, the IP.
    const auto item = static_cast<std::uint8_t>(code - QUERY_BASE);
    for (const std::size_t index : outcome.recipients) {
        const SimUnit &unit = m_units[index];
        const auto answer = unitsim::answerQuery(unit, item);
        if (!answer) {
            // One note stands for all units, where a broadcast would otherwise repeat it for each.
            // The return has to follow at once, since ignore() clears the very vector that this
            // loop walks.
            ignore(outcome, "no unit has item " + std::to_string(item));
            return;
        }
        if (unit.silent)
            outcome.notes.push_back(unitLabel(unit) + " is silent: no answer");
        else if (unit.unansweredItems.contains(item))
            outcome.notes.push_back(unitLabel(unit) + " leaves " + codeName(item) + " unanswered");
        else
            outcome.answers.push_back({index, *answer});
    }
}

std::vector<std::size_t> UnitSet::broadcastSettingTargets(const Datagram &datagram, std::string &how) const
{
    // An unknown sender leaves "how" empty, while the rules below fill it even when they pick no
    // unit; takeSetting() tells the two cases apart by that.
    const auto found = m_addressed.find(datagram.sender);
    if (found == m_addressed.end())
        return {};
    const Addressed &bySender = found->second;
    const std::string from = dottedText(datagram.sender);
    std::vector<std::size_t> targets;
    switch (m_broadcastSettings.rule) {
    case BroadcastSettingRule::LastAddressed: how = " (last addressed from " + from + ")"; return {bySender.last};
    case BroadcastSettingRule::EveryAddressed:
        how = " (addressed from " + from + ")";
        for (const auto &[unit, when] : bySender.when)
            targets.push_back(unit);
        return targets;
    case BroadcastSettingRule::RecentlyAddressed:
        how = " (addressed from " + from + " within " + std::to_string(m_broadcastSettings.recent.count()) + " ms)";
        // The limit itself still counts: with 500 ms, a unit last addressed exactly 500 ms before
        // this datagram is a target. Arrival times are compared, so a delay in handling does not
        // shrink the window.
        for (const auto &[unit, when] : bySender.when)
            if (datagram.arrival - when <= m_broadcastSettings.recent)
                targets.push_back(unit);
        return targets;
    }
    // Reached only when the rule matches no case above; no unit is chosen then.
    return targets;
}

void UnitSet::takeSetting(std::uint8_t code, const Datagram &datagram, std::optional<std::size_t> addressed,
                          Outcome &outcome)
{
    std::string how;
    if (addressed) {
        outcome.recipients = {*addressed};
    } else {
        outcome.recipients = broadcastSettingTargets(datagram, how);
        if (outcome.recipients.empty()) {
            // The ending tells why nobody was found: " yet" when the sender has addressed no unit
            // so far, or the rule's own text when it has, but too long ago for the window.
            ignore(outcome, "a broadcast setting goes to a unit addressed from " + dottedText(datagram.sender)
                                + ", and there is none" + (how.empty() ? " yet" : how));
            return;
        }
    }
    for (const std::size_t index : outcome.recipients) {
        SimUnit &unit = m_units[index];
        if (unit.ignoresSettings) {
            outcome.notes.push_back(unitLabel(unit) + how + " ignores settings: " + codeName(code) + " not taken");
            continue;
        }
        const SettingChange change = applySetting(unit, datagram.data);
        // Set for a setting that was taken, even if the value stays the same; a unit that ignores
        // settings does not set it.
        outcome.stateChanged = true;
        const std::string result
            = change.before == change.after ? change.after + " (unchanged)" : change.before + " -> " + change.after;
        outcome.notes.push_back(unitLabel(unit) + how + " takes " + change.item + ' ' + result);
        // Compared with the address in use, not with the former setting, so sending a refused IP
        // again tries the move again, and setting the unit's present address adds no note.
        if (code == CODE_IP && unit.settings.ip != unit.address)
            moveOrStay(unit, outcome);
    }
}

void UnitSet::moveOrStay(SimUnit &unit, Outcome &outcome)
{
    // The setting already holds the new IP and keeps it even if the move is refused; only the
    // address in use is decided here.
    const Octets wanted = unit.settings.ip;
    std::string refusal;
    if (unit.movesToNewIp) {
        // Only where a unit of this run could have started: nothing may ever
        // answer from an address outside the private network.
        const auto range = m_senderRanges.rangeOf(wanted);
        if (!range || !range->canCarryUnit(wanted))
            refusal = " (" + dottedText(wanted) + " is no unit address in " + m_senderRanges.text() + ")";
        else if (unitAt(wanted))
            refusal = " (another unit is at " + dottedText(wanted) + ")";
        else {
            // Taken before the address changes, because the label contains it and the note should
            // show where the unit was.
            const std::string before = unitLabel(unit);
            unit.address = wanted;
            // The old address must stop leading to this unit and the new one start to. If a
            // higher-numbered unit shares the old address, the rebuild makes it the one found
            // there. Entries in m_addressed hold indexes, so they survive the move.
            indexAddresses();
            outcome.notes.push_back(before + " moves: it now listens and answers at " + dottedText(wanted));
            return;
        }
    }
    // The refusal is empty for a unit that was not set to move; otherwise it gives the reason.
    outcome.notes.push_back(unitLabel(unit) + " keeps answering at " + dottedText(unit.address) + refusal);
}

} // namespace unitsim
