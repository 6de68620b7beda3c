#pragma once
// Whether a process that once registered still runs. A process identifier alone
// cannot tell: the system hands out the identifier of an ended process again.
// Its start time can, as no two processes with one identifier start together.

#include <QtGlobal>

#include <optional>

namespace core {

// The start time of the running process pid, in the system's own unit (clock
// ticks after boot on Linux, 100 ns since 1601 on Windows); nothing when no
// process with that identifier runs (an ended one not yet reaped included).
std::optional<quint64> processStartTime(qint64 pid);

} // namespace core
