/*
 * Looks up and sums up one unit's answers, which lie in an array indexed by the numeric value of
 * SettingItem. An empty slot means no answer.
 */
#include "core/fleet/FleetUnit.h"

namespace core {

std::size_t slotOf(SettingItem item)
{
    return static_cast<std::size_t>(item);
}

const std::optional<ItemAnswer> &FleetUnit::answer(SettingItem item) const
{
    return answers[slotOf(item)];
}

std::optional<MacAddress> FleetUnit::mac() const
{
    // std::get throws if the answer in the MAC slot holds another type.
    if (const auto &answer = this->answer(SettingItem::Mac))
        return std::get<MacAddress>(answer->value);
    return std::nullopt;
}

std::vector<SettingItem> FleetUnit::unanswered() const
{
    std::vector<SettingItem> missing;
    for (const SettingItem item : QUERIED_ITEMS)
        if (!answer(item))
            missing.push_back(item);
    return missing;
}

UnitSettings FleetUnit::settings() const
{
    UnitSettings settings;
    for (const auto &answer : answers)
        if (answer)
            settings.apply(*answer);
    return settings;
}

} // namespace core
