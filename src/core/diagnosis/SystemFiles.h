#pragma once
// The system's files a check reads (/proc, /sys, /etc), below a root folder
// that tests replace with a folder of their own.

#include <string>
#include <string_view>

namespace core {

struct FileText {
    enum class State { Read, Missing, Unreadable };
    State state = State::Missing;
    std::string text;
};

class SystemFiles
{
public:
    explicit SystemFiles(std::string root = "/");

    // PATH is absolute, as on the real system: "/proc/net/netstat".
    FileText read(std::string_view path) const;
    // The file's first line without its end; empty when it cannot be read.
    std::string firstLine(std::string_view path) const;
    bool exists(std::string_view path) const;

private:
    std::string m_root;
};

} // namespace core
