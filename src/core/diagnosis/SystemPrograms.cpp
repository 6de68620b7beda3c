/*
 * Holds the parts of SystemPrograms that need no operating system calls: its constructors, and the
 * wording of limits and folders for the reasons a run reports.
 */
#include "core/diagnosis/SystemPrograms.h"

namespace core {
namespace {

constexpr std::size_t MEBIBYTE = std::size_t(1) << 20;

} // namespace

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

// Only whole multiples are shortened, so the text stays exact: 1048576 gives "1 MiB", 1500 gives
// "1500 bytes". durationText does likewise, with 5000 as "5 s" and 1500 as "1500 ms".
std::string SystemPrograms::sizeText(std::size_t bytes)
{
    if (bytes % MEBIBYTE == 0)
        return std::to_string(bytes / MEBIBYTE) + " MiB";
    return std::to_string(bytes) + " bytes";
}

std::string SystemPrograms::durationText(std::chrono::milliseconds duration)
{
    if (duration.count() % 1000 == 0)
        return std::to_string(duration.count() / 1000) + " s";
    return std::to_string(duration.count()) + " ms";
}

std::string SystemPrograms::foldersText(const std::vector<std::string> &folders)
{
    std::string text;
    for (const std::string &folder : folders)
        text += (text.empty() ? "" : ", ") + folder;
    return text;
}

} // namespace core
