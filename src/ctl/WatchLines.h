#pragma once
// One line per unit message for `watch`: the local time with milliseconds,
// the sender's address and port, the interface, the code's name and the
// decoded value; for people in fixed columns, for JSON as one object. Made
// straight into the caller's buffer, with the texts that repeat (code names,
// interface names, the time up to the second) made once, so that watching
// keeps up with a flood.

#include "core/net/ReceivedDatagram.h"
#include "ctl/CommandLine.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ctl {

class WatchLines final
{
public:
    explicit WatchLines(OutputFormat format);

    // Appends the datagram's line, "\n" included; false, with nothing
    // appended, when it is no unit message.
    bool append(std::string &out, const core::ReceivedDatagram &datagram);

private:
    void appendTime(std::string &out, std::chrono::system_clock::time_point time);
    // The interface as the line shows it: escaped for people, for JSON its
    // members ("interface" and, for a name that is not UTF-8, its bytes).
    const std::string &interfaceText(unsigned index);
    void appendPeopleLine(std::string &out, const core::ReceivedDatagram &datagram);
    void appendJsonLine(std::string &out, const core::ReceivedDatagram &datagram);

    const OutputFormat m_format;
    std::array<std::string, 256> m_codeNames;
    // Index and text of each interface seen, sorted by index: an index can
    // be any number up to 2^32 - 1.
    std::vector<std::pair<unsigned, std::string>> m_interfaceTexts;
    // The time text up to the second, for the second it was made for.
    std::int64_t m_cachedSecond = -1;
    std::string m_secondText;
    std::string m_zoneText; // "+01:00", for JSON
};

} // namespace ctl
