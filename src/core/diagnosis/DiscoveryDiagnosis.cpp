/*
 * Holds the part of the diagnosis that does not depend on the platform: it passes on the end of
 * the firewalld query as a signal of its own, and turns finished reports into indented text with
 * the verdict last.
 */
#include "core/diagnosis/DiscoveryDiagnosis.h"

#include "core/diagnosis/Verdict.h"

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

bool DiscoveryDiagnosis::firewalldAnswered() const
{
    // Also true when there was no bus, no firewalld or no reply; false before the first begin().
    return m_firewalld.isFinished();
}

std::vector<std::string> diagnosisLines(const std::vector<CheckReport> &reports)
{
    std::vector<std::string> lines;
    for (const CheckReport &report : reports) {
        lines.push_back(report.title + ':');
        for (const std::string &note : report.notes)
            lines.push_back(INDENT + note);
        for (const Finding &finding : report.findings) {
            // Findings stand at the same depth as the notes, each fix one step deeper.
            lines.push_back(INDENT + "found (" + std::string(certaintyText(finding.certainty)) + "): " + finding.text);
            lines.push_back(INDENT + INDENT + "fix: " + finding.fix);
        }
    }
    lines.push_back("Verdict: " + verdictText(reports));
    return lines;
}

} // namespace core
