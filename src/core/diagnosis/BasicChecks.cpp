/*
 * Turns what a caller has already found out into one CheckReport each, without touching the system
 * itself. An empty argument decides the case: an empty interface list is the failure in one check,
 * while an empty problem text is the success in the other. Notes say what was seen, and a finding
 * is added only when the fact alone stops a discovery.
 */
#include "core/diagnosis/BasicChecks.h"

namespace core {

CheckReport checkBroadcastInterfaces(const std::vector<std::string> &interfaces)
{
    CheckReport report{"Interfaces", {}, {}};
    for (const std::string &interface : interfaces)
        report.notes.push_back(interface + " can broadcast");
    if (interfaces.empty())
        report.findings.push_back(
            {Cause::NoBroadcastInterface, Certainty::Likely,
             "no interface can broadcast: none but loopback has an IPv4 address and a broadcast address.",
             "Connect the cable to the units and give that interface an address on their subnet, such as "
             "`sudo ip address add 192.168.0.10/24 broadcast + dev IF` for units at 192.168.0.x."});
    return report;
}

CheckReport checkPort(std::uint16_t port, const std::string &problem, const std::string &holders)
{
    const std::string portText = std::to_string(port);
    CheckReport report{"Port " + portText, {}, {}};
    if (problem.empty()) {
        report.notes.push_back("free");
        return report;
    }
    report.notes.push_back(problem);
    // With HOLDERS "x (pid 12)" the text ends "is held by x (pid 12)." and the fix begins "Close x
    // (pid 12)"; with none known, the fix gives the `ss` command that lists the holder.
    report.findings.push_back(
        {Cause::PortHeld, Certainty::Measured,
         "UDP port " + portText + ", where the answers arrive, is held by "
             + (holders.empty() ? std::string("another program") : holders) + ".",
         "Close "
             + (holders.empty() ? std::string("the program that holds it (`ss -ulpn sport = :") + portText + "`)"
                                : holders)
             + ", then discover again."});
    return report;
}

} // namespace core
