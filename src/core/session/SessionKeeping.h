#pragma once
// What a session keeps of what it hears. The window shows an event log;
// pellar-ctl keeps none, as nothing of it would ever be printed. The bounds
// are lowered only by tests.

#include "core/log/EventLog.h"
#include "core/session/UnitList.h"

#include <cstddef>

namespace core {

struct SessionKeeping {
    bool eventLog = true;
    std::size_t logBlockLimit = EventLog::BLOCK_LIMIT;
    std::size_t unitLimit = UnitList::UNIT_LIMIT;
};

} // namespace core
