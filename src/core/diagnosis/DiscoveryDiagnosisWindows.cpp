/*
 * Gives the diagnosis on Windows, where only the interfaces are checked and the firewall is named
 * as a possible cause. begin() keeps the interfaces and starts a firewalld query that ends at
 * once, endWait() only marks the wait as over, and reports() builds its list anew from the kept
 * interfaces on each call.
 */
#include "core/diagnosis/DiscoveryDiagnosis.h"

#include "core/diagnosis/BasicChecks.h"
#include "core/message/UnitMessage.h"

namespace core {
namespace {

// Windows' own firewall is not asked yet (the Linux checks mean nothing
// here): what it does with the answers stays a possible cause, never an
// all-clear.
CheckReport checkWindowsFirewallUnasked(std::uint16_t port)
{
    const std::string portText = std::to_string(port) + "/udp";
    return {"Windows Defender Firewall",
            {"not asked: whether it lets " + portText + " in is unknown"},
            {{Cause::Firewall, Certainty::Possible,
              "The Windows Defender Firewall may drop what arrives at " + portText
                  + ", where every unit's answer arrives; on a network of the category Public it drops what this "
                    "computer did not ask for unless a rule lets it in.",
              "Let UDP port " + std::to_string(port)
                  + " in for this program: in Windows Security, Firewall & network protection, \"Allow an app "
                    "through firewall\", or as an administrator `netsh advfirewall firewall add rule "
                    "name=pellar-udp dir=in action=allow protocol=UDP localport="
                  + std::to_string(port) + "`."}}};
}

} // namespace

void DiscoveryDiagnosis::begin(const std::vector<std::string> &interfaces)
{
    m_interfaces = interfaces;
    m_waitEnded = false;
    // The query finishes inside this call, so firewalldFinished() goes out before begin() returns;
    // whoever waits for it has to be connected by then.
    m_firewalld.start({});
}

void DiscoveryDiagnosis::endWait()
{
    m_waitEnded = true;
}

std::vector<CheckReport> DiscoveryDiagnosis::reports(const CheckReport &port) const
{
    std::vector<CheckReport> all;
    if (!port.title.empty())
        all.push_back(port);
    all.push_back(checkBroadcastInterfaces(m_interfaces));
    // Adds its finding on each call, whatever the system's rules are.
    all.push_back(checkWindowsFirewallUnasked(LISTEN_PORT));
    return all;
}

} // namespace core
