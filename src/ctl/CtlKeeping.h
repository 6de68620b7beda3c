#pragma once
// What pellar-ctl's sessions keep of what they hear: no event log. A command
// prints what it needs as it comes, or from the unit list when its wait ends;
// a log it never shows would only grow with every message a flood brings.
// Its queue is made for unit answers: under a flood every page of the
// window's 16 MiB queue is used in turn, and it would be most of what a
// command takes.

#include "core/session/SessionKeeping.h"

namespace ctl {

// Unit answers are at most 17 bytes: the queue's record bound (65,536) of
// them fits with room to spare.
inline constexpr std::size_t CTL_QUEUE_BYTES = 2 * 1024 * 1024;

inline constexpr core::SessionKeeping CTL_KEEPING{.eventLog = false, .queueByteLimit = CTL_QUEUE_BYTES};

} // namespace ctl
