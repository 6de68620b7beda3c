/*
 * Looks up the route to a public address, asks what kind of link its device is, and adds a finding
 * when that kind is a tunnel. Both lookups are passed in as callables, and the second is made only
 * once a route was found, as it needs the device's name.
 */
#include "core/diagnosis/VpnRoute.h"

namespace core {

CheckReport checkVpnRoute(const RouteLookup &routes, const LinkKindLookup &kindOf)
{
    CheckReport report{"VPN and routing", {}, {}};
    const RouteAnswer route = routes(PUBLIC_PROBE_ADDRESS);
    if (route.state != RouteAnswer::State::Found) {
        report.notes.push_back(std::string("the way to the internet: ")
                               + (route.state == RouteAnswer::State::Unknown ? "unknown (" : "none (") + route.text
                               + ')');
        return report;
    }
    const std::string kind = kindOf(route.device);
    report.notes.push_back("the way to the internet: " + route.text);
    report.notes.push_back(route.device + " is "
                           + (kind.empty() ? std::string("a plain link") : "a " + kind + " link"));
    // Only Possible: the route shows that a tunnel carries the traffic, not that the client drops
    // any on the LAN.
    if (isTunnelKind(kind))
        report.findings.push_back(
            {Cause::VpnRoute, Certainty::Possible,
             "a VPN carries the default route (by " + route.device + ", a " + kind
                 + " link); a VPN client's kill switch may drop traffic on the LAN, the units' answers included.",
             "Allow local network access in the VPN client's settings, or disconnect it while looking for units."});
    return report;
}

} // namespace core
