#include "core/fleet/QuerySchedule.h"

#include <algorithm>

namespace core {

std::vector<ScheduledQuery> scheduleQueries(const std::vector<std::vector<SettingItem>> &itemsPerUnit,
                                            std::chrono::microseconds pause)
{
    std::vector<std::size_t> asked; // the units with something to ask, in their order
    std::size_t slots = 0;
    for (std::size_t unit = 0; unit < itemsPerUnit.size(); ++unit) {
        if (itemsPerUnit[unit].empty())
            continue;
        asked.push_back(unit);
        slots = std::max(slots, itemsPerUnit[unit].size());
    }
    std::vector<ScheduledQuery> schedule;
    for (std::size_t slot = 0; slot < slots; ++slot) {
        for (std::size_t rank = 0; rank < asked.size(); ++rank) {
            const std::vector<SettingItem> &items = itemsPerUnit[asked[rank]];
            if (slot >= items.size())
                continue;
            // The unit keeps its place within every slot, so its own queries
            // stay exactly one pause apart.
            const auto offset = pause * std::int64_t(rank) / std::int64_t(asked.size());
            schedule.push_back({asked[rank], items[slot], pause * std::int64_t(slot) + offset});
        }
    }
    return schedule;
}

} // namespace core
