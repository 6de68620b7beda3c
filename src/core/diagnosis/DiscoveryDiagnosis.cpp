/*
 * Brackets one discovery with two readings of the kernel's drop counter and one firewalld query,
 * then gathers every check into a list of reports. begin() takes the first reading and sends the
 * query, endWait() takes the second, and reports() combines them with checks made on the spot.
 * diagnosisLines() turns the list into text and draws the verdict from the same reports.
 */
#include "core/diagnosis/DiscoveryDiagnosis.h"

#include "core/diagnosis/BasicChecks.h"
#include "core/diagnosis/NftablesCheck.h"
#include "core/diagnosis/ReversePathFilter.h"
#include "core/diagnosis/UfwCheck.h"
#include "core/diagnosis/Verdict.h"
#include "core/diagnosis/VpnRoute.h"
#include "core/message/UnitMessage.h"
#include "core/net/InterfaceSubnets.h"

namespace core {
namespace {

const std::string INDENT = "  ";

} // namespace

DiscoveryDiagnosis::DiscoveryDiagnosis(SystemFiles files, RouteLookup routes, QObject *parent)
    : QObject(parent)
    , m_files(std::move(files))
    , m_routes(std::move(routes))
{
    connect(&m_firewalld, &FirewalldQuery::finished, this, &DiscoveryDiagnosis::firewalldFinished);
}

void DiscoveryDiagnosis::begin(const std::vector<std::string> &interfaces)
{
    m_interfaces = interfaces;
    m_dropsBefore = reversePathDrops(m_files);
    // Cleared with each new first reading, so that reports() cannot pair it with the m_dropsAfter
    // of an earlier discovery.
    m_waitEnded = false;
    std::vector<ZonedInterface> zoned;
    for (const std::string &interface : interfaces)
        zoned.push_back({interface, interfaceSubnets(interface)});
    m_firewalld.start(zoned);
}

bool DiscoveryDiagnosis::firewalldAnswered() const
{
    return m_firewalld.isFinished();
}

void DiscoveryDiagnosis::endWait()
{
    m_dropsAfter = reversePathDrops(m_files);
    m_waitEnded = true;
}

std::vector<CheckReport> DiscoveryDiagnosis::reports(const CheckReport &port) const
{
    std::vector<CheckReport> all;
    // The default argument has an empty title, which is how a caller says there is no port check
    // to show.
    if (!port.title.empty())
        all.push_back(port);
    all.push_back(checkBroadcastInterfaces(m_interfaces));
    all.push_back(checkReversePathFilter(
        m_files, m_routes,
        {m_interfaces, {PUBLIC_PROBE_ADDRESS}, m_dropsBefore, m_waitEnded ? m_dropsAfter : reversePathDrops(m_files)}));
    all.push_back(checkUfw(m_files, m_interfaces, LISTEN_PORT));
    // Takes the query as it stands: if firewalld is still being asked, the state is Asking and the
    // report says that it did not answer in time.
    all.push_back(checkFirewalld(m_firewalld.zones(), LISTEN_PORT));
    // nft is run again for each call and waited for, up to 3 seconds to start and 3 more to
    // finish, so the caller's event loop stands still meanwhile.
    all.push_back(checkNftables(readNftRuleset(), m_interfaces, LISTEN_PORT));
    all.push_back(checkVpnRoute(m_routes, systemLinkKind));
    return all;
}

std::vector<std::string> diagnosisLines(const std::vector<CheckReport> &reports)
{
    std::vector<std::string> lines;
    for (const CheckReport &report : reports) {
        lines.push_back(report.title + ':');
        for (const std::string &note : report.notes)
            lines.push_back(INDENT + note);
        for (const Finding &finding : report.findings) {
            lines.push_back(INDENT + "found (" + std::string(certaintyText(finding.certainty)) + "): " + finding.text);
            lines.push_back(INDENT + INDENT + "fix: " + finding.fix);
        }
    }
    lines.push_back("Verdict: " + verdictText(reports));
    return lines;
}

} // namespace core
