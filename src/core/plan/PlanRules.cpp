/*
 * Words the faults of plan rows as texts, and leaves it to the caller to place and report them.
 * Checks within one row keep no state: the netmask is tested for shape, then the ip against it.
 * Checks across rows rest on two maps that fill as rows are passed in, so rows must come in plan
 * order for the texts to point at the earliest one.
 */
#include "core/plan/PlanRules.h"

#include "core/settings/SettingValues.h"

namespace core {
namespace {

std::string firstRowPlace(int line, const MacAddress &mac)
{
    return line > 0 ? "on line " + std::to_string(line) : "to " + formatMac(mac);
}

} // namespace

std::optional<std::string> netmaskProblem(const Octets &netmask)
{
    if (isContiguousNetmask(netmask))
        return std::nullopt;
    return "netmask " + dottedText(netmask) + " is not ones followed by zeros";
}

std::optional<std::string> hostAddressProblem(const Octets &ip, const Octets &netmask)
{
    switch (hostAddressFault(ip, netmask)) {
    case HostAddressFault::None: return std::nullopt;
    case HostAddressFault::NetworkAddress:
        return "ip " + dottedText(ip) + " is the network address of netmask " + dottedText(netmask);
    case HostAddressFault::BroadcastAddress:
        return "ip " + dottedText(ip) + " is the broadcast address of netmask " + dottedText(netmask);
    }
    // Reached only by a value outside the cases above, which counts as no problem.
    return std::nullopt;
}

std::vector<std::string> rowValueProblems(const PlanRow &row)
{
    std::vector<std::string> problems;
    if (row.netmask)
        if (auto problem = netmaskProblem(*row.netmask))
            problems.push_back(std::move(*problem));
    // Runs even when the netmask already failed, so one row can yield two texts.
    if (row.ip && row.netmask)
        if (auto problem = hostAddressProblem(*row.ip, *row.netmask))
            problems.push_back(std::move(*problem));
    return problems;
}

std::vector<std::string> PlanRowsGiven::problems(const PlanRow &row, bool macRead)
{
    std::vector<std::string> problems;
    const First here{row.line, row.mac};
    if (macRead)
        if (const auto [first, added] = m_macs.emplace(row.mac, here); !added) {
            // Rows without a line share their place with their MAC: the
            // text says no more than the MAC.
            std::string text = "the MAC " + formatMac(row.mac) + " has a row already";
            if (first->second.line > 0)
                text += ", " + firstRowPlace(first->second.line, first->second.mac);
            problems.push_back(std::move(text));
        }
    // The ip is noted even when the MAC was unread or a duplicate.
    if (row.ip)
        if (const auto [first, added] = m_ips.emplace(*row.ip, here); !added)
            problems.push_back("ip " + dottedText(*row.ip) + " is given already, "
                               + firstRowPlace(first->second.line, first->second.mac));
    return problems;
}

} // namespace core
