/*
 * Orders units for an inventory and puts what is wrong with each into words. The flags come from
 * the unit's own conflict, subnet and answer state; flagNames() gives them bare, while
 * statusText() adds the details, and both test them in the same order.
 */
#include "core/fleet/InventoryRows.h"

#include "core/settings/SettingTable.h"

#include <algorithm>
#include <tuple>

namespace core {
namespace {

constexpr std::string_view CONFLICT = "conflict";
constexpr std::string_view FOREIGN_SUBNET = "foreign-subnet";
constexpr std::string_view INCOMPLETE = "incomplete";

} // namespace

std::vector<FleetUnit> inventoryOrder(std::vector<FleetUnit> units)
{
    // Tuples compare left to right, and false sorts before true. Two units without a MAC tie on
    // the first two fields, so address and then interface decide; full ties keep their incoming
    // order.
    std::stable_sort(units.begin(), units.end(), [](const FleetUnit &a, const FleetUnit &b) {
        const auto macA = a.mac();
        const auto macB = b.mac();
        // A unit without its MAC has no key: it goes after every keyed one.
        return std::make_tuple(!macA, macA.value_or(MacAddress{}), a.address, a.interfaceIndex)
               < std::make_tuple(!macB, macB.value_or(MacAddress{}), b.address, b.interfaceIndex);
    });
    return units;
}

std::vector<SettingItem> unansweredItems(const FleetUnit &unit)
{
    std::vector<SettingItem> missing;
    // incomplete() goes by QUERIED_ITEMS, this list by SHOWN_ITEMS: the flag and the items named
    // after it agree only while both tables hold the same items.
    for (const SettingItem item : SHOWN_ITEMS)
        if (!unit.answer(item))
            missing.push_back(item);
    return missing;
}

std::vector<std::string> flagNames(const FleetUnit &unit)
{
    std::vector<std::string> flags;
    if (unit.conflict())
        flags.emplace_back(CONFLICT);
    if (unit.foreignSubnet)
        flags.emplace_back(FOREIGN_SUBNET);
    if (unit.incomplete())
        flags.emplace_back(INCOMPLETE);
    return flags;
}

std::string statusText(const FleetUnit &unit)
{
    std::string status;
    const auto add = [&status](std::string_view flag) {
        if (!status.empty())
            status += ' ';
        status += flag;
    };
    // The number is the count of discovery answers, so it is at least 2 here.
    if (unit.conflict())
        add(std::string(CONFLICT) + '(' + std::to_string(unit.discoveryAnswers) + ')');
    if (unit.foreignSubnet)
        add(FOREIGN_SUBNET);
    if (unit.incomplete()) {
        std::string incomplete(INCOMPLETE);
        // The colon serves once, then commas: two missing items give "incomplete:ntp,ntp_server",
        // with no space inside, as spaces part the flags.
        char separator = ':';
        for (const SettingItem item : unansweredItems(unit)) {
            incomplete += separator;
            incomplete += itemKey(item);
            separator = ',';
        }
        add(incomplete);
    }
    return status.empty() ? "ok" : status;
}

} // namespace core
