/*
 * Turns firewalld's replies into a zone for each interface, and those zones into findings. The
 * query fills its maps while the replies come in; zones() combines them only when asked, by source
 * first, then interface, then default zone, and checkFirewalld() works on that snapshot alone,
 * without the bus. Since the ports a zone lets in stay unknown, no finding here is more than
 * Possible.
 */
#include "core/diagnosis/FirewalldZones.h"

#include "core/diagnosis/CommandWords.h"
#include "core/net/InterfaceSubnets.h"

#include <string_view>

namespace core {
namespace {

// A zone that accepts everything: nothing to check there.
constexpr std::string_view TRUSTED_ZONE = "trusted";

} // namespace

// The state is set before the signal goes out, so that a slot that calls isFinished() or zones()
// sees the outcome.
void FirewalldQuery::finish(FirewalldZones::State state, const std::string &error)
{
    m_state = state;
    m_error = error;
    Q_EMIT finished();
}

bool FirewalldQuery::isFinished() const
{
    return m_state != FirewalldZones::State::Asking;
}

FirewalldZones FirewalldQuery::zones() const
{
    FirewalldZones result{m_state, m_defaultZone, {}, m_error};
    // In any other state the maps may be empty or half filled, so no zone is named.
    if (m_state != FirewalldZones::State::Running)
        return result;
    for (const ZonedInterface &interface : m_interfaces) {
        FirewalldZones::Zone zone{interface.name, {}, {}};
        // firewalld puts a datagram in the zone of its source before the
        // zone of the interface it came in by.
        for (const std::string &subnet : interface.subnets) {
            // A zone bound to exactly this subnet ends the search, and replaces a covering source
            // found for an earlier subnet.
            if (const auto exact = m_sourceZones.find(subnet); exact != m_sourceZones.end() && !exact->second.empty()) {
                zone = {interface.name, exact->second, "source " + subnet};
                break;
            }
            for (const auto &[name, sources] : m_activeSources)
                for (const std::string &source : sources)
                    if (zone.zone.empty() && subnetContains(source, subnet))
                        zone = {interface.name, name, "source " + source};
        }
        if (zone.zone.empty()) {
            // An entry with a zone is a binding; an empty entry means that firewalld named none,
            // so the default zone applies. No entry means that the question got no answer, and the
            // zone stays unknown.
            const auto bound = m_interfaceZones.find(interface.name);
            if (bound != m_interfaceZones.end() && !bound->second.empty())
                zone = {interface.name, bound->second, "interface"};
            else if (bound != m_interfaceZones.end() && !m_defaultZone.empty())
                zone = {interface.name, m_defaultZone, "default"};
        }
        result.zones.push_back(zone);
    }
    return result;
}

CheckReport checkFirewalld(const FirewalldZones &zones, std::uint16_t port)
{
    using State = FirewalldZones::State;
    CheckReport report{"firewalld", {}, {}};
    switch (zones.state) {
    case State::Asking:
    case State::NoAnswer:
        report.notes.push_back("did not answer in time" + (zones.error.empty() ? "" : ": " + zones.error));
        return report;
    case State::NoBus: report.notes.push_back("not asked: no system bus"); return report;
    case State::NotRunning: report.notes.push_back("not running"); return report;
    case State::Running: break;
    }
    const std::string portText = std::to_string(port) + "/udp";
    report.notes.push_back("running; default zone: " + (zones.defaultZone.empty() ? "unknown" : zones.defaultZone));
    if (!zones.error.empty())
        report.notes.push_back("a question went unanswered: " + zones.error);
    for (const FirewalldZones::Zone &zone : zones.zones) {
        if (zone.zone.empty()) {
            report.notes.push_back(zone.interface + ": zone unknown");
            continue;
        }
        // Empty when the zone's name cannot stand in a command; the note and the fix then describe
        // the command in words.
        const std::optional<std::string> name = shellName(zone.zone);
        const std::string list
            = name ? "`sudo firewall-cmd --zone=" + *name + " --list-all`" : "firewall-cmd's --list-all of the zone";
        report.notes.push_back(zone.interface + ": zone " + zone.zone + " (by " + zone.boundBy + "); " + portText
                               + " let in: unknown, " + (name ? "run " : "") + list
                               + (name ? "" : " tells; " + noCommandFor("the zone's name")));
        if (zone.zone == TRUSTED_ZONE)
            continue;
        report.findings.push_back(
            {Cause::Firewall, Certainty::Possible,
             "firewalld puts what comes in by " + zone.interface + " in zone " + zone.zone + ", whose rules may drop "
                 + portText + ", where every unit's answer arrives (" + list + " tells).",
             name ? "`sudo firewall-cmd --zone=" + *name + " --add-port=" + portText
                        + "` for now and `sudo firewall-cmd --permanent --zone=" + *name + " --add-port=" + portText
                        + "` to keep it."
                  : "Add " + portText
                        + " to the zone with firewall-cmd's --add-port, for now and with --permanent to keep it; "
                        + noCommandFor("the zone's name") + '.'});
    }
    return report;
}

} // namespace core
