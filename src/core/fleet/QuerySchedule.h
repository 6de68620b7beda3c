#pragma once
// When each query of a reading of many units goes out. Each unit gets its
// items one pause apart, as a reading of one unit does; within each pause the
// units' queries are spread evenly, so that their answers come spread too,
// not as one burst that a receive buffer could not hold.

#include "core/settings/SettingTable.h"

#include <chrono>
#include <cstddef>
#include <vector>

namespace core {

struct ScheduledQuery {
    std::size_t unit = 0; // index into the lists given
    SettingItem item = SettingItem::Dhcp;
    std::chrono::microseconds due{0}; // from the start of the reading
};

// Per unit, the items to ask in their order (a unit without any is not
// asked). The queries come in the order they are due.
std::vector<ScheduledQuery> scheduleQueries(const std::vector<std::vector<SettingItem>> &itemsPerUnit,
                                            std::chrono::microseconds pause);

} // namespace core
