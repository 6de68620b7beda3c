#include "core/apply/ApplyReport.h"

#include "core/net/NetworkInterfaces.h"

#include <algorithm>

namespace core {
namespace {

std::string placeText(const UnitPlace &place, const Whereabouts &now)
{
    std::string text = place.address.text();
    const std::string interface = now.namesInterfaces ? interfaceText(place.interfaceIndex) : std::string();
    if (!interface.empty())
        text += " on " + interface;
    return text;
}

std::string foundText(const UnitPlace &place, const Whereabouts &now, const std::vector<FleetUnit> &inventory)
{
    std::string text = placeText(place, now);
    if (place.answers < 2)
        return text;
    if (place.beside.empty())
        return text + ", one of " + std::to_string(place.answers) + " units there";
    for (std::size_t index = 0; index < place.beside.size(); ++index) {
        text += index == 0 ? ", beside " : ", ";
        const std::optional<MacAddress> mac = inventory[place.beside[index]].mac();
        text += mac ? formatMac(*mac) : inventory[place.beside[index]].address.text();
    }
    return text;
}

} // namespace

ApplyReport applyReport(const ApplyPlan &plan, const std::vector<FleetUnit> &inventory,
                        const std::vector<CollateralFinding> &findings, bool stopped)
{
    ApplyReport report;
    report.rows = plan.rows.size();
    report.toSend = plan.order.size();
    report.stopped = stopped;
    for (const PlannedUnit &planned : plan.rows) {
        if (planned.sent)
            ++report.sent;
        const RowOutcome outcome = planned.result.outcome;
        if (outcome == RowOutcome::Applied)
            ++report.applied;
        const auto counted = std::find_if(report.outcomes.begin(), report.outcomes.end(),
                                          [outcome](const auto &count) { return count.first == outcome; });
        if (counted == report.outcomes.end())
            report.outcomes.emplace_back(outcome, 1);
        else
            ++counted->second;
    }
    for (const CollateralFinding &finding : findings) {
        ChangedUnasked changed;
        changed.unit = finding.unit;
        // Only a unit read with its MAC is checked for changes.
        changed.mac = inventory[finding.unit].mac().value_or(MacAddress{});
        for (std::size_t row = 0; row < plan.rows.size() && !changed.row; ++row)
            if (plan.rows[row].unit == finding.unit)
                changed.row = row;
        changed.change = finding.change;
        if (finding.cause)
            if (const auto &causeUnit = plan.rows[*finding.cause].unit)
                changed.likelyCause = inventory[*causeUnit].mac();
        changed.result = {RowOutcome::Collateral, collateralDetail(finding.change, changed.likelyCause)};
        changed.now = finding.now;
        if (finding.now)
            changed.whereNow = whereNowText(changed.mac, *finding.now, inventory);
        report.changedUnasked.push_back(std::move(changed));
    }
    return report;
}

std::string likelyCauseText(const MacAddress &cause)
{
    return "likely the settings sent to " + formatMac(cause);
}

std::string collateralDetail(const std::string &change, const std::optional<MacAddress> &cause)
{
    return cause ? change + "; " + likelyCauseText(*cause) : change;
}

std::string rowCountsText(const ApplyReport &report, std::string_view pendingName)
{
    std::string text = std::to_string(report.rows) + (report.rows == 1 ? " row" : " rows");
    for (std::size_t index = 0; index < report.outcomes.size(); ++index) {
        const auto &[outcome, count] = report.outcomes[index];
        text += (index == 0 ? ": " : ", ") + std::to_string(count) + ' '
                + std::string(outcome == RowOutcome::Pending ? pendingName : outcomeName(outcome));
    }
    return text;
}

std::string whereNowText(const MacAddress &mac, const Whereabouts &now, const std::vector<FleetUnit> &inventory)
{
    std::string text = formatMac(mac);
    if (!now.failure.empty())
        return text + " was not looked for after the run: " + now.failure;
    if (!now.foundAt.empty()) {
        for (std::size_t index = 0; index < now.foundAt.size(); ++index)
            text += (index == 0 ? " now answers at " : "; and at ") + foundText(now.foundAt[index], now, inventory);
        return text;
    }
    text += " answered no discovery and reading after the run";
    for (const UnitPlace &place : now.shared)
        text += "; " + std::to_string(place.answers) + " units answer at " + placeText(place, now)
                + ", and it may be one of them";
    return text;
}

} // namespace core
