/*
 * Tells whether the kernel's reverse-path filter keeps units' answers from a discovery, in two
 * ways. For each interface, the mode in force and the routes back to foreign addresses give a
 * prediction, reported as Likely. The kernel's drop counter, taken before and after the
 * discovery's wait, gives a Measured finding, whose advice names the predicted interfaces first.
 * Nothing is changed on the system: routes and sysctl settings appear only as text for the user.
 */
#include "core/diagnosis/ReversePathFilter.h"

#include "core/diagnosis/CommandWords.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace core {
namespace {

constexpr std::string_view NETSTAT_PATH = "/proc/net/netstat";
constexpr std::string_view NETSTAT_GROUP = "TcpExt:";
constexpr std::string_view DROP_COUNTER = "IPReversePathFilter";
// sysctl takes a key up to its first '=' and the value after it.
constexpr char SYSCTL_VALUE_MARK = '=';

std::vector<std::string> words(const std::string &line)
{
    std::istringstream stream(line);
    std::vector<std::string> found;
    for (std::string word; stream >> word;)
        found.push_back(word);
    return found;
}

// Nothing when the text does not begin with a number, which covers a file that cannot be read,
// since its first line is then empty. Whatever follows the digits is ignored.
std::optional<int> modeValue(const SystemFiles &files, const std::string &confName)
{
    const std::string text = files.firstLine("/proc/sys/net/ipv4/conf/" + confName + "/rp_filter");
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end == text.data())
        return std::nullopt;
    return value;
}

std::string modeText(int mode)
{
    switch (mode) {
    case RP_FILTER_OFF: return "rp_filter 0, off";
    case RP_FILTER_STRICT: return "rp_filter 1, strict";
    default: return "rp_filter " + std::to_string(mode) + ", loose";
    }
}

// The key of the filter's setting on CONF ("all" or an interface), set to
// off, in the slash form: sysctl reads a key with dots as
// net/ipv4/conf/NAME/..., a dotted name such as eth0.100 included, only
// when it begins with a slash-separated part.
std::string filterOff(const std::string &conf)
{
    return "net/ipv4/conf/" + conf + "/rp_filter" + SYSCTL_VALUE_MARK + '0';
}

// The route first: it satisfies strict filtering too and keeps the filter.
std::string fixFor(const std::vector<std::string> &interfaces)
{
    std::string names;
    std::string sysctls = filterOff("all");
    // Once one name does not fit, this stays false for the remaining ones, and the advice is given
    // in words without commands; the settings gathered so far are then not used.
    bool commandsFit = true;
    for (const std::string &interface : interfaces) {
        names += (names.empty() ? "" : " or ") + interface;
        const std::optional<std::string> name = shellName(interface);
        // A name may suit the shell and still not sysctl: with an interface called a=b, the key
        // would end after "net/ipv4/conf/a".
        commandsFit = commandsFit && name && interface.find(SYSCTL_VALUE_MARK) == std::string::npos;
        if (commandsFit)
            sysctls += ' ' + filterOff(*name);
    }
    const std::string through = names.empty() ? std::string() : " (" + names + ")";
    const std::string keeps
        = ": it satisfies strict filtering too and keeps the filter for everything else. Only where the units' "
          "subnet is not known, turn the filter off on both `all` and the interface";
    if (!commandsFit)
        return "Add a route to the units' subnet through the interface they hang on" + through
               + ", such as to 192.168.0.0/24 for units at 192.168.0.x" + keeps + " (rp_filter 0); "
               + noCommandFor("an interface's name") + '.';
    // The dereference holds because commandsFit is still true here, so shellName gave a value for
    // each interface. With no interface at all, the placeholder IF stands in the command.
    const std::string example = interfaces.empty() ? std::string("IF") : *shellName(interfaces.front());
    return "Add a route to the units' subnet through the interface they hang on" + through
           + ", such as `sudo ip route add 192.168.0.0/24 dev " + example + "` for units at 192.168.0.x" + keeps
           + ": `sudo sysctl -w " + sysctls + "`.";
}

// Why answers from ADDRESS coming in by INTERFACE would be dropped, or
// nothing when they would pass.
std::optional<std::string> dropReason(int mode, const std::string &interface, const std::string &address,
                                      const RouteAnswer &route)
{
    // An unknown route predicts nothing: a lookup that failed is no evidence of a drop.
    if (mode == RP_FILTER_OFF || route.state == RouteAnswer::State::Unknown)
        return std::nullopt;
    if (route.state == RouteAnswer::State::NoRoute)
        return "there is no route back to such an address (" + address + ") at all";
    // Only strict mode compares interfaces. For an answer in by eth0 whose route back leaves by
    // wlan0, mode 1 gives this reason, while mode 2 is content that some route exists.
    if (mode == RP_FILTER_STRICT && route.device != interface)
        return "the route back to such an address (" + address + ") leaves by " + route.device + ", not by "
               + interface;
    return std::nullopt;
}

} // namespace

// The file holds its counters as pairs of lines with the same prefix, first the names, then the
// values. The prefix is split off as word 0 in both, so positions match: with "TcpExt: A
// IPReversePathFilter" above "TcpExt: 5 7", the name is at index 2 and the result is 7.
std::optional<std::uint64_t> reversePathDrops(const SystemFiles &files)
{
    const FileText netstat = files.read(NETSTAT_PATH);
    std::istringstream lines(netstat.text);
    std::vector<std::string> names;
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(NETSTAT_GROUP))
            continue;
        if (names.empty()) {
            names = words(line);
            continue;
        }
        const std::vector<std::string> values = words(line);
        const auto at = std::find(names.begin(), names.end(), DROP_COUNTER);
        const auto index = std::size_t(at - names.begin());
        if (at == names.end() || index >= values.size())
            return std::nullopt;
        std::uint64_t count = 0;
        const std::string &value = values[index];
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), count);
        // The whole word must be a number that fits 64 bits; otherwise the count is unknown rather
        // than wrong.
        if (error != std::errc() || end != value.data() + value.size())
            return std::nullopt;
        return count;
    }
    return std::nullopt;
}

// With `all` at 2 and the interface at 1 the result is 2, so loose wins over strict. A setting
// that cannot be read counts as off.
int reversePathMode(const SystemFiles &files, const std::string &interface)
{
    return std::max(modeValue(files, "all").value_or(RP_FILTER_OFF),
                    modeValue(files, interface).value_or(RP_FILTER_OFF));
}

CheckReport checkReversePathFilter(const SystemFiles &files, const RouteLookup &routes, const ReversePathInput &input)
{
    CheckReport report{"Reverse-path filter", {}, {}};
    std::vector<std::string> filtering;
    std::vector<std::string> predicted;
    for (const std::string &interface : input.interfaces) {
        const int mode = reversePathMode(files, interface);
        report.notes.push_back(interface + ": " + modeText(mode));
        if (mode != RP_FILTER_OFF)
            filtering.push_back(interface);
        for (const std::string &address : input.foreignAddresses) {
            const std::optional<std::string> reason = dropReason(mode, interface, address, routes(address));
            if (!reason)
                continue;
            predicted.push_back(interface);
            report.findings.push_back({Cause::ReversePathFilter, Certainty::Likely,
                                       "answers from a unit on a subnet with no route of its own through "
                                           + interface + " are dropped by " + interface + "'s " + modeText(mode) + ": "
                                           + *reason + ".",
                                       fixFor({interface})});
            // One address that would be dropped is enough: each pass over an interface adds at
            // most one finding.
            break;
        }
    }

    if (!input.dropsBefore || !input.dropsAfter) {
        report.notes.push_back("drops counted by the kernel: unknown, /proc/net/netstat cannot be read");
        return report;
    }
    // Limiting the subtrahend keeps the unsigned difference from wrapping: 10 before and 13 after
    // give 3, while 13 before and 4 after give 0.
    const std::uint64_t drops = *input.dropsAfter - std::min(*input.dropsAfter, *input.dropsBefore);
    report.notes.push_back("dropped by the filter while the discovery waited: " + std::to_string(drops));
    if (drops == 0)
        return report;
    // The counter does not say which interface dropped. Those with a predicted drop are named
    // first, otherwise all that filter; both lists may be empty, which fixFor allows for.
    const std::vector<std::string> &suspects = !predicted.empty() ? predicted : filtering;
    report.findings.push_back(
        {Cause::ReversePathFilter, Certainty::Measured,
         "the kernel's reverse-path filter dropped " + std::to_string(drops) + (drops == 1 ? " datagram" : " datagrams")
             + " while the discovery waited: units answer from an address it will not route back to.",
         fixFor(suspects)});
    return report;
}

} // namespace core
