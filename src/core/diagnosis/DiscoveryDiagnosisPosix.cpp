/*
 * Takes the two ends of a measurement and builds the reports from it. begin() reads the drop
 * counter and starts the firewalld query, endWait() reads the counter again, and reports() hands
 * both readings to their check and runs the other checks at the moment it is called. So begin()
 * has to come first.
 */
#include "core/diagnosis/DiscoveryDiagnosis.h"

#include "core/diagnosis/BasicChecks.h"
#include "core/diagnosis/NftablesCheck.h"
#include "core/diagnosis/ReversePathFilter.h"
#include "core/diagnosis/UfwCheck.h"
#include "core/diagnosis/VpnRoute.h"
#include "core/message/UnitMessage.h"
#include "core/net/InterfaceSubnets.h"

namespace core {

void DiscoveryDiagnosis::begin(const std::vector<std::string> &interfaces)
{
    m_interfaces = interfaces;
    m_dropsBefore = reversePathDrops(m_files);
    // Makes a reading left in m_dropsAfter by an earlier round count for nothing.
    m_waitEnded = false;
    std::vector<ZonedInterface> zoned;
    for (const std::string &interface : interfaces)
        zoned.push_back({interface, interfaceSubnets(interface)});
    m_firewalld.start(zoned);
}

void DiscoveryDiagnosis::endWait()
{
    m_dropsAfter = reversePathDrops(m_files);
    m_waitEnded = true;
}

std::vector<CheckReport> DiscoveryDiagnosis::reports(const CheckReport &port) const
{
    std::vector<CheckReport> all;
    if (!port.title.empty())
        all.push_back(port);
    all.push_back(checkBroadcastInterfaces(m_interfaces));
    all.push_back(checkReversePathFilter(
        m_files, m_routes,
        {m_interfaces, {PUBLIC_PROBE_ADDRESS}, m_dropsBefore, m_waitEnded ? m_dropsAfter : reversePathDrops(m_files)}));
    all.push_back(checkUfw(m_files, m_interfaces, LISTEN_PORT));
    // Takes what is known by now: a query still asking is reported as not answered in time.
    all.push_back(checkFirewalld(m_firewalld.zones(), LISTEN_PORT));
    all.push_back(checkNftables(readNftRuleset(), m_interfaces, LISTEN_PORT));
    all.push_back(checkVpnRoute(m_routes, systemLinkKind));
    return all;
}

} // namespace core
