#include "core/diagnosis/SystemPrograms.h"

namespace core {

const std::vector<std::string> &SystemPrograms::systemFolders()
{
    static const std::vector<std::string> folders{"/usr/sbin", "/usr/bin", "/sbin", "/bin"};
    return folders;
}

SystemPrograms::SystemPrograms()
    : SystemPrograms(systemFolders(), OUTPUT_LIMIT, TIME_LIMIT)
{
}

SystemPrograms::SystemPrograms(std::vector<std::string> folders, std::size_t outputLimit,
                               std::chrono::milliseconds timeLimit)
    : m_folders(std::move(folders))
    , m_outputLimit(outputLimit)
    , m_timeLimit(timeLimit)
{
}

} // namespace core
