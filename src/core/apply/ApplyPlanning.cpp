#include "core/apply/ApplyPlanning.h"

#include "core/plan/PlanRules.h"
#include "core/settings/SettingTable.h"
#include "core/settings/ValueText.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <queue>
#include <utility>

namespace core {
namespace {

std::string unitText(const FleetUnit &unit)
{
    std::string text = unit.mac() ? formatMac(*unit.mac()) : unit.address.text();
    if (!unit.name.empty())
        text += " (\"" + QString::fromLatin1(unit.name.data(), qsizetype(unit.name.size())).toStdString() + "\")";
    return text;
}

std::string keysText(const std::vector<SettingItem> &items)
{
    std::string text;
    for (const SettingItem item : items) {
        if (!text.empty())
            text += ", ";
        text += itemKey(item);
    }
    return text;
}

using Place = std::pair<std::uint32_t, unsigned>; // address and interface

// The interface is part of the key because the same address on two links is no clash.
Place placeOf(const FleetUnit &unit)
{
    return {unit.address.number(), unit.interfaceIndex};
}

// The round (below) of a row that is never refused.
constexpr std::size_t NEVER_REFUSED = std::numeric_limits<std::size_t>::max();

class Planner
{
public:
    Planner(const std::vector<PlanRow> &rows, const std::vector<FleetUnit> &inventory)
        : m_rows(rows)
        , m_inventory(inventory)
        , m_rowByUnit(inventory.size())
    {
    }

    ApplyPlan plan();

private:
    // A holder of the address a row is to take, and the row that moves it
    // away, if the plan has one that would.
    struct Holder {
        std::size_t unit = 0;
        std::optional<std::size_t> movingRow;
    };

    void matchRow(std::size_t index);
    void refuse(PlannedUnit &planned, std::string why) { planned.result = {RowOutcome::Refused, std::move(why)}; }
    bool moves(const PlannedUnit &planned) const { return planned.after.ip != planned.before.ip; }
    const FleetUnit &unitOf(const PlannedUnit &planned) const { return m_inventory[*planned.unit]; }
    std::vector<std::size_t> holdersOf(const PlannedUnit &planned) const;
    void refuseTakenAddresses();
    void order();

    const std::vector<PlanRow> &m_rows;
    const std::vector<FleetUnit> &m_inventory;
    ApplyPlan m_plan;
    PlanRowsGiven m_given;
    std::map<MacAddress, std::vector<std::size_t>> m_unitsByMac;
    std::map<Place, std::vector<std::size_t>> m_unitsByPlace;
    std::vector<std::optional<std::size_t>> m_rowByUnit; // by inventory unit
    const FleetUnit *m_firstConflict = nullptr;
    // Per row to apply: the rows that must move before it.
    std::vector<std::vector<std::size_t>> m_waitsFor;
};

ApplyPlan Planner::plan()
{
    for (std::size_t index = 0; index < m_inventory.size(); ++index) {
        const FleetUnit &unit = m_inventory[index];
        if (const auto mac = unit.mac())
            m_unitsByMac[*mac].push_back(index);
        m_unitsByPlace[placeOf(unit)].push_back(index);
        if (unit.conflict() && !m_firstConflict)
            m_firstConflict = &unit;
    }
    m_plan.rows.reserve(m_rows.size());
    for (std::size_t index = 0; index < m_rows.size(); ++index)
        matchRow(index);
    refuseTakenAddresses();
    order();
    return std::move(m_plan);
}

void Planner::matchRow(std::size_t index)
{
    const PlanRow &row = m_rows[index];
    PlannedUnit planned;
    planned.planRow = index;
    // The plan's own rules first: a row that breaks one is refused whatever
    // the units hold, as a plan file that breaks one is refused before any
    // unit is asked.
    std::vector<std::string> broken = rowValueProblems(row);
    for (std::string &shared : m_given.problems(row))
        broken.push_back(std::move(shared));
    const auto found = m_unitsByMac.find(row.mac);
    if (found == m_unitsByMac.end()) {
        if (!broken.empty()) {
            refuse(planned, std::move(broken.front()));
        } else {
            planned.result = {RowOutcome::NotFound, {}};
            if (m_firstConflict)
                planned.result.detail = std::to_string(m_firstConflict->discoveryAnswers) + " units answer at "
                                        + m_firstConflict->address.text()
                                        + ": it may be one whose MAC could not be read there";
        }
        m_plan.rows.push_back(std::move(planned));
        return;
    }
    planned.unit = found->second.front();
    const FleetUnit &unit = m_inventory[*planned.unit];
    planned.before = unit.settings();
    planned.after = planned.before;
    row.applyTo(planned.after);
    planned.changes = differences(planned.before, planned.after);
    // A MAC's later rows are refused: the first is the one that moves it.
    if (!m_rowByUnit[*planned.unit])
        m_rowByUnit[*planned.unit] = m_plan.rows.size();
    std::vector<SettingItem> unanswered;
    for (const SettingItem item : SETTABLE_ITEMS)
        if (!unit.answer(item))
            unanswered.push_back(item);

    if (!broken.empty()) {
        refuse(planned, std::move(broken.front()));
    } else if (found->second.size() > 1) {
        std::string places;
        for (const std::size_t other : found->second)
            places += (places.empty() ? "" : ", ") + m_inventory[other].address.text();
        refuse(planned, "the MAC answers at " + places + ": which one is meant is not known");
    } else if (unit.conflict()) {
        refuse(planned, std::to_string(unit.discoveryAnswers) + " units answer at " + unit.address.text()
                            + "; a setting would reach one of them, not necessarily the one read, or all: "
                              "power all but one off, or set them one at a time");
    } else if (!unanswered.empty()) {
        refuse(planned, keysText(unanswered) + " did not answer: nothing is sent to a unit read in part");
    } else if (planned.changes.empty()) {
        planned.result = {RowOutcome::Unchanged, {}};
    } else if (auto fault = hostAddressProblem(planned.after.ip, planned.after.netmask);
               fault && !planned.after.dhcp) {
        refuse(planned, std::move(*fault));
    }
    m_plan.rows.push_back(std::move(planned));
}

// The inventoried units, other than this one, at the address it is to take
// on its link.
std::vector<std::size_t> Planner::holdersOf(const PlannedUnit &planned) const
{
    const auto found = m_unitsByPlace.find({Ipv4Address(planned.after.ip).number(), unitOf(planned).interfaceIndex});
    if (found == m_unitsByPlace.end())
        return {};
    std::vector<std::size_t> holders;
    for (const std::size_t unit : found->second)
        if (unit != *planned.unit)
            holders.push_back(unit);
    return holders;
}

// A row may take an address only from a unit that the plan moves away
// first; refusing one row can leave another without the move it waited
// for, and so on down a chain.
//
// What is refused, and for which holder, is what rounds over the rows in
// the plan's order would decide, each round refusing a row when a holder of
// its address has no move (left) to wait for, until a round refuses none:
// the reason names the first such holder as that round found it. The rounds
// are not run, as a chain of n moves would take n of them: the round in
// which a row falls is the length of a shortest path from it, through the
// rows it waits for, to a holder without a move. Waiting for a row later in
// the plan costs one round, for an earlier one none (the round that refuses
// the earlier row reaches this one after it), so a double-ended queue finds
// every length with each row and each wait looked at a few times.
void Planner::refuseTakenAddresses()
{
    const std::size_t count = m_plan.rows.size();
    std::vector<std::vector<Holder>> holders(count);
    std::vector<std::vector<std::size_t>> waitedForBy(count);
    std::vector<std::size_t> round(count, NEVER_REFUSED);
    std::deque<std::size_t> next;
    for (std::size_t index = 0; index < count; ++index) {
        const PlannedUnit &planned = m_plan.rows[index];
        if (!planned.toApply() || !moves(planned))
            continue;
        for (const std::size_t unit : holdersOf(planned)) {
            Holder holder{unit, m_rowByUnit[unit]};
            if (holder.movingRow) {
                const PlannedUnit &moving = m_plan.rows[*holder.movingRow];
                if (!moving.toApply() || !moves(moving))
                    holder.movingRow.reset();
            }
            if (holder.movingRow) {
                waitedForBy[*holder.movingRow].push_back(index);
            } else if (round[index] == NEVER_REFUSED) {
                round[index] = 1;
                next.push_back(index);
            }
            holders[index].push_back(holder);
        }
    }
    // Rounds in rising order: a step that costs none goes to the front.
    const auto step = [](std::size_t holderRow, std::size_t row) -> std::size_t { return holderRow < row ? 0 : 1; };
    while (!next.empty()) {
        const std::size_t held = next.front();
        next.pop_front();
        for (const std::size_t waiting : waitedForBy[held]) {
            const std::size_t cost = step(held, waiting);
            if (round[held] + cost >= round[waiting])
                continue;
            round[waiting] = round[held] + cost;
            if (cost == 0)
                next.push_front(waiting);
            else
                next.push_back(waiting);
        }
    }

    m_waitsFor.assign(count, {});
    for (std::size_t index = 0; index < count; ++index) {
        if (holders[index].empty())
            continue;
        if (round[index] == NEVER_REFUSED) {
            for (const Holder &holder : holders[index])
                m_waitsFor[index].push_back(*holder.movingRow);
            continue;
        }
        // The first holder without a move left in the round the row fell.
        const auto gone = std::find_if(holders[index].begin(), holders[index].end(), [&](const Holder &holder) {
            if (!holder.movingRow)
                return true;
            const std::size_t fell = round[*holder.movingRow];
            return fell != NEVER_REFUSED && fell + step(*holder.movingRow, index) <= round[index];
        });
        PlannedUnit &planned = m_plan.rows[index];
        refuse(planned, "ip " + dottedText(planned.after.ip) + " is held by " + unitText(m_inventory[gone->unit])
                            + ", which the plan does not move away");
    }
}

// Holders first; among rows free to go, the plan's order: the next row sent
// is always the first in the plan whose holders have all been placed. What
// is left waits, through a chain, on itself: units that would swap
// addresses.
void Planner::order()
{
    const std::size_t count = m_plan.rows.size();
    std::vector<std::size_t> waits(count, 0);
    std::vector<std::vector<std::size_t>> waitedForBy(count);
    std::priority_queue<std::size_t, std::vector<std::size_t>, std::greater<>> free;
    for (std::size_t index = 0; index < count; ++index) {
        if (!m_plan.rows[index].toApply())
            continue;
        waits[index] = m_waitsFor[index].size();
        for (const std::size_t holder : m_waitsFor[index])
            waitedForBy[holder].push_back(index);
        if (waits[index] == 0)
            free.push(index);
    }
    while (!free.empty()) {
        const std::size_t index = free.top();
        free.pop();
        m_plan.order.push_back(index);
        for (const std::size_t waiting : waitedForBy[index])
            if (--waits[waiting] == 0)
                free.push(waiting);
    }
    for (std::size_t index = 0; index < count; ++index) {
        if (waits[index] == 0)
            continue;
        PlannedUnit &planned = m_plan.rows[index];
        const PlannedUnit &holder = m_plan.rows[m_waitsFor[index].front()];
        refuse(planned, "ip " + dottedText(planned.after.ip) + " is held by " + unitText(unitOf(holder))
                            + ", which is to take an address held in turn (a swap): move one unit to a free "
                              "address first");
    }
}

} // namespace

ApplyPlan planApplication(const std::vector<PlanRow> &rows, const std::vector<FleetUnit> &inventory)
{
    return Planner(rows, inventory).plan();
}

std::vector<SettingItem> differences(const UnitSettings &from, const UnitSettings &to)
{
    std::vector<SettingItem> items;
    for (const SettingItem item : SETTABLE_ITEMS)
        if (!sameHeldValue(from, to, item))
            items.push_back(item);
    return items;
}

std::string changesText(const UnitSettings &from, const UnitSettings &to, const std::vector<SettingItem> &items)
{
    std::string text;
    for (const SettingItem item : items) {
        if (!text.empty())
            text += ", ";
        text += std::string(itemKey(item)) + ' ' + quotedValueUtf8(heldValue(from, item)) + " -> "
                + quotedValueUtf8(heldValue(to, item));
    }
    return text;
}

std::optional<Ipv4Address> readBackAddress(const FleetUnit &unit, const UnitSettings &before, const UnitSettings &after)
{
    // Once DHCP is switched on, the settings no longer tell the unit's next address, so there is
    // none to return. With DHCP on before and after, a changed ip does not count as a move and the
    // present address stays; with DHCP off afterwards, a changed ip is where the unit is to be
    // found.
    if (after.dhcp && !before.dhcp)
        return std::nullopt;
    if (after.dhcp || after.ip == before.ip)
        return unit.address;
    return Ipv4Address(after.ip);
}

} // namespace core
