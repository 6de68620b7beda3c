#pragma once
// The system's own programs a check asks (ip, nft; on Windows those of its
// system folder), run from the system's folders alone, never through PATH: a folder put first there would choose
// what runs, and so what the checks conclude. Their arguments go as the
// bytes they are (an interface name need not be UTF-8), and what they write
// is read within bounds: a program that writes too much or takes too long
// is stopped with whatever it started, and what it would have told stays
// unknown, with the reason.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace core {

struct ProgramRun {
    enum class State { Ended, NotFound, NotStarted, TooMuch, TooSlow, Killed };
    State state = State::NotFound;
    int exitCode = -1;  // when it ended
    std::string output; // standard output, as far as it was read
    std::string errors; // standard error, the same
    std::string why;    // when it did not end by itself: "ip did not end within 5 s"

    bool succeeded() const { return state == State::Ended && exitCode == 0; }
};

class SystemPrograms
{
public:
    // Looked through in this order.
    static const std::vector<std::string> &systemFolders();
    // Standard output and standard error together.
    static constexpr std::size_t OUTPUT_LIMIT = std::size_t(1) << 20;
    static constexpr std::chrono::milliseconds TIME_LIMIT{5000};

    // The system's folders and the limits above.
    SystemPrograms();
    // For tests: folders and limits of their own.
    SystemPrograms(std::vector<std::string> folders, std::size_t outputLimit, std::chrono::milliseconds timeLimit);

    // NAME as found in the first folder that has it; standard input empty.
    ProgramRun run(const std::string &name, const std::vector<std::string> &arguments) const;

private:
    // The words of the reasons, "1 MiB", "5 s", "/usr/sbin, /usr/bin".
    static std::string sizeText(std::size_t bytes);
    static std::string durationText(std::chrono::milliseconds duration);
    static std::string foldersText(const std::vector<std::string> &folders);

    std::vector<std::string> m_folders;
    std::size_t m_outputLimit;
    std::chrono::milliseconds m_timeLimit;
};

} // namespace core
