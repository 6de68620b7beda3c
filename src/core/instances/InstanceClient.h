#pragma once
// The sending end of notices: one short connection to an instance's socket per
// notice, with blocking waits bounded in time, so that an instance that hangs
// or has gone cannot hold up the sender for longer than that.

#include "core/instances/InstanceNotice.h"

#include <chrono>
#include <optional>

namespace core {

// Leaves the notice with the instance and goes on without learning what became
// of it; waits at most timeout for the connection.
void postNotice(const QString &socketPath, const Notice &notice, std::chrono::milliseconds timeout);

// Delivers the notice and waits for the instance to have handled it; its
// answer, or nothing when none came within timeout.
std::optional<bool> sendNotice(const QString &socketPath, const Notice &notice, std::chrono::milliseconds timeout);

} // namespace core
