/*
 * Works out what applying rows of wanted settings would do to the units found, and sends nothing
 * itself. planApplication has a Planner index the inventory by MAC and by address and link, then
 * match each row to a unit and compare its settings before and after. Rows that cannot be carried
 * out are refused with a reason: first for what the row and its unit show by themselves, then for
 * an address that stays taken, last for addresses that units would swap. The remaining rows are
 * ordered so that an address is given up before another unit takes it.
 */
#include "core/apply/ApplyPlanning.h"

#include "core/session/SettingItemNames.h"
#include "core/session/SettingValues.h"

#include <QHash>

#include <algorithm>
#include <map>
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

// Works once: plan() moves the finished plan out. It keeps references to the rows and the
// inventory, so both must outlive it. Units are known by their index in the inventory and planned
// rows by their index in m_plan.rows, which is also the index of the row given.
class Planner
{
public:
    Planner(const std::vector<PlanRow> &rows, const std::vector<FleetUnit> &inventory)
        : m_rows(rows)
        , m_inventory(inventory)
    {
    }

    ApplyPlan plan();

private:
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
    std::map<MacAddress, std::vector<std::size_t>> m_unitsByMac;
    std::map<Place, std::vector<std::size_t>> m_unitsByPlace;
    std::map<std::size_t, std::size_t> m_rowByUnit;
    // Per row to apply: the rows that must move before it.
    std::map<std::size_t, std::vector<std::size_t>> m_waitsFor;
};

ApplyPlan Planner::plan()
{
    for (std::size_t index = 0; index < m_inventory.size(); ++index) {
        const FleetUnit &unit = m_inventory[index];
        // A unit without a known MAC can match no row, but it still enters the place index, where
        // it can block another unit's move.
        if (const auto mac = unit.mac())
            m_unitsByMac[*mac].push_back(index);
        m_unitsByPlace[placeOf(unit)].push_back(index);
    }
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
    const auto found = m_unitsByMac.find(row.mac);
    if (found == m_unitsByMac.end()) {
        planned.result = {RowOutcome::NotFound, {}};
        for (const FleetUnit &unit : m_inventory)
            if (unit.conflict()) {
                planned.result.detail = std::to_string(unit.discoveryAnswers) + " units answer at "
                                        + unit.address.text() + ": it may be one whose MAC could not be read there";
                break;
            }
        m_plan.rows.push_back(std::move(planned));
        return;
    }
    planned.unit = found->second.front();
    const FleetUnit &unit = m_inventory[*planned.unit];
    planned.before = unit.settings();
    planned.after = withRow(planned.before, row);
    planned.changes = differences(planned.before, planned.after);
    // The entry is pushed at the end of this method, so the current size is the index it will get.
    m_rowByUnit[*planned.unit] = m_plan.rows.size();
    std::vector<SettingItem> unanswered;
    for (const SettingItem item : SETTABLE_ITEMS)
        if (!unit.answer(item))
            unanswered.push_back(item);

    // The first reason that applies is the one reported. Doubts about which unit is meant, or
    // about settings read only in part, come first, since planned.changes means nothing until they
    // are ruled out.
    if (found->second.size() > 1) {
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
        // Tested before the address check, so a unit that already has every wanted setting is not
        // refused for its address.
        planned.result = {RowOutcome::Unchanged, {}};
    } else if (const HostAddressFault fault = hostAddressFault(planned.after.ip, planned.after.netmask);
               fault != HostAddressFault::None && !planned.after.dhcp) {
        refuse(planned, "ip " + dottedText(planned.after.ip) + " is the "
                            + (fault == HostAddressFault::NetworkAddress ? "network" : "broadcast")
                            + " address of netmask " + dottedText(planned.after.netmask));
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
// for, so this repeats until nothing changes.
void Planner::refuseTakenAddresses()
{
    bool refusedOne = true;
    while (refusedOne) {
        refusedOne = false;
        // Rebuilt on each pass, as earlier entries may name rows refused since. Say row 0 wants
        // the address of row 1, and row 1 that of a unit that stays: the first pass refuses row 1,
        // the second row 0, and the third refuses none and ends the loop.
        m_waitsFor.clear();
        for (std::size_t index = 0; index < m_plan.rows.size(); ++index) {
            PlannedUnit &planned = m_plan.rows[index];
            if (!planned.toApply() || !moves(planned))
                continue;
            for (const std::size_t holder : holdersOf(planned)) {
                const auto holderRow = m_rowByUnit.find(holder);
                const PlannedUnit *moving = holderRow == m_rowByUnit.end() ? nullptr : &m_plan.rows[holderRow->second];
                if (moving && moving->toApply() && moves(*moving)) {
                    m_waitsFor[index].push_back(holderRow->second);
                    continue;
                }
                refuse(planned, "ip " + dottedText(planned.after.ip) + " is held by " + unitText(m_inventory[holder])
                                    + ", which the plan does not move away");
                refusedOne = true;
                break;
            }
        }
    }
}

// Holders first; among rows free to go, the plan's order. What is left
// waits, through a chain, on itself: units that would swap addresses.
void Planner::order()
{
    std::vector<std::size_t> waiting;
    for (std::size_t index = 0; index < m_plan.rows.size(); ++index)
        if (m_plan.rows[index].toApply())
            waiting.push_back(index);
    std::vector<bool> placed(m_plan.rows.size(), false);
    bool placedOne = true;
    while (placedOne) {
        placedOne = false;
        for (auto it = waiting.begin(); it != waiting.end(); ++it) {
            const auto waits = m_waitsFor.find(*it);
            const bool free = waits == m_waitsFor.end()
                              || std::all_of(waits->second.begin(), waits->second.end(),
                                             [&placed](std::size_t holder) { return placed[holder]; });
            if (!free)
                continue;
            placed[*it] = true;
            m_plan.order.push_back(*it);
            // Erasing invalidates the iterator, so the scan breaks off and starts again from the
            // front. If row 0 waits for row 1 and row 2 waits for none, the order becomes 1, 0, 2.
            waiting.erase(it);
            placedOne = true;
            break;
        }
    }
    for (const std::size_t index : waiting) {
        PlannedUnit &planned = m_plan.rows[index];
        // front() exists here: a row with nothing to wait for would have been placed. If rows 0
        // and 1 want each other's address, neither is ever free and both are refused.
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

UnitSettings withRow(UnitSettings settings, const PlanRow &row)
{
    // value_or looks at whether the row gives a value, not at what it is, so a given false still
    // turns DHCP off, while a missing value keeps the unit's own.
    settings.dhcp = row.dhcp.value_or(settings.dhcp);
    settings.ntp = row.ntp.value_or(settings.ntp);
    settings.hostName = row.hostName.value_or(settings.hostName);
    settings.ip = row.ip.value_or(settings.ip);
    settings.netmask = row.netmask.value_or(settings.netmask);
    settings.gateway = row.gateway.value_or(settings.gateway);
    settings.ntpServer = row.ntpServer.value_or(settings.ntpServer);
    return settings;
}

std::vector<SettingItem> differences(const UnitSettings &from, const UnitSettings &to)
{
    std::vector<SettingItem> items;
    // Compared as text, the same text that changesText prints, so a listed item always shows two
    // different values.
    for (const SettingItem item : SETTABLE_ITEMS)
        if (settingValueText(from, item) != settingValueText(to, item))
            items.push_back(item);
    return items;
}

std::string changesText(const UnitSettings &from, const UnitSettings &to, const std::vector<SettingItem> &items)
{
    std::string text;
    for (const SettingItem item : items) {
        if (!text.empty())
            text += ", ";
        text
            += std::string(itemKey(item)) + ' ' + settingValueText(from, item) + " -> " + settingValueText(to, item);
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
