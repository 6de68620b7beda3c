#include "core/instances/InstanceProcess.h"

#include <windows.h>

namespace core {

// The process's creation time (100 ns since 1601), which Windows keeps
// until its last handle is closed, so that an ended process still open
// somewhere is told by its exit code.
std::optional<quint64> processStartTime(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return std::nullopt;
    DWORD exitCode = 0;
    FILETIME creation{};
    FILETIME exit{};
    FILETIME kernel{};
    FILETIME user{};
    const bool running = ::GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE
                         && ::GetProcessTimes(process, &creation, &exit, &kernel, &user);
    ::CloseHandle(process);
    if (!running)
        return std::nullopt;
    return quint64(creation.dwHighDateTime) << 32 | creation.dwLowDateTime;
}

} // namespace core
