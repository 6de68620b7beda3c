#pragma once
// A plan file read the one way every face reads it: opened without waiting
// (a FIFO without a writer, a device), read only when it is a regular file,
// and never more than one byte past PLAN_FILE_BYTE_LIMIT, which the reader
// then refuses. Its identity lets whoever writes results refuse to write
// them over the plan.

#include "core/files/FileAccess.h"
#include "core/plan/PlanReading.h"

#include <QByteArray>

#include <optional>
#include <string>

namespace core {

struct PlanFile {
    std::string failure; // why it could not be read; empty when it was
    std::optional<FileIdentity> identity;
    PlanReading reading; // when read
    bool wasRead() const { return failure.empty(); }
};

// path: the file name's bytes, as the system takes them.
PlanFile readPlanFile(const QByteArray &path);
// A plan piped in, or any other standard input.
PlanFile readPlanFromStandardInput();

} // namespace core
