#pragma once
// What a session keeps of what it hears. The window shows an event log;
// pellar-ctl keeps none, as nothing of it would ever be printed, and waits
// for unit answers only, which a small queue holds. The log's and the list's
// bounds are lowered only by tests.

#include "core/log/EventLog.h"
#include "core/net/DatagramQueue.h"
#include "core/session/UnitList.h"

#include <cstddef>

namespace core {

struct SessionKeeping {
    bool eventLog = true;
    std::size_t logBlockLimit = EventLog::BLOCK_LIMIT;
    std::size_t unitLimit = UnitList::UNIT_LIMIT;
    // Of datagram data waiting for the UI thread.
    std::size_t queueByteLimit = DatagramQueue::DEFAULT_BYTE_LIMIT;
};

} // namespace core
