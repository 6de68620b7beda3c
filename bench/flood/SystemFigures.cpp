/*
 * Reads memory and UDP figures from the text files under /proc, afresh on each call. Fields are
 * found by name, and what cannot be found is reported as 0.
 */
#include "SystemFigures.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace flood {
namespace {

constexpr std::size_t KIB = 1024;

// Finds the line whose whole field name matches, the colon included. std::stoul skips the blanks
// before the number and stops at the unit after it, so "VmRSS: 2048 kB" gives 2048 * 1024 bytes.
std::size_t statusKib(const std::string &process, const std::string &field)
{
    std::ifstream status("/proc/" + process + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field + ':'))
            return std::stoul(line.substr(field.size() + 1)) * KIB;
    return 0;
}

std::vector<std::string> words(const std::string &line)
{
    std::istringstream stream(line);
    std::vector<std::string> result;
    for (std::string word; stream >> word;)
        result.push_back(word);
    return result;
}

} // namespace

std::size_t peakResidentBytes()
{
    return statusKib("self", "VmHWM");
}

std::size_t residentBytes()
{
    return statusKib("self", "VmRSS");
}

std::size_t peakResidentBytes(long pid)
{
    return statusKib(std::to_string(pid), "VmHWM");
}

std::size_t residentBytes(long pid)
{
    return statusKib(std::to_string(pid), "VmRSS");
}

UdpCounters udpCounters()
{
    // Two lines start with "Udp:": the names of the counters, then their values.
    std::ifstream snmp("/proc/net/snmp");
    std::vector<std::string> names, values;
    for (std::string line; std::getline(snmp, line);) {
        // The colon keeps out lines of other protocols whose names merely begin with "Udp".
        if (!line.starts_with("Udp:"))
            continue;
        (names.empty() ? names : values) = words(line);
    }
    UdpCounters counters;
    // Index 0 is the "Udp:" label in both lists. Matching by name keeps this independent of the
    // column order.
    for (std::size_t i = 1; i < names.size() && i < values.size(); ++i) {
        if (names[i] == "InDatagrams")
            counters.inDatagrams = std::stoul(values[i]);
        else if (names[i] == "RcvbufErrors")
            counters.rcvbufErrors = std::stoul(values[i]);
    }
    return counters;
}

} // namespace flood
