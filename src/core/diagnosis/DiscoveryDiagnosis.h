#pragma once
// Why a discovery heard nothing: every check on this computer, measured
// across the discovery's wait. begin() goes with the discovery, reports()
// at the end of its wait.

#include "core/diagnosis/Finding.h"
#include "core/diagnosis/FirewalldZones.h"
#include "core/diagnosis/RouteLookup.h"
#include "core/diagnosis/SystemFiles.h"

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace core {

class DiscoveryDiagnosis final : public QObject
{
    Q_OBJECT

public:
    explicit DiscoveryDiagnosis(SystemFiles files = SystemFiles(), RouteLookup routes = systemRoute,
                                QObject *parent = nullptr);

    // INTERFACES: those the discovery goes through. The kernel's drop
    // counter is read now, and firewalld asked now, so that its answers
    // are in by the end of the wait.
    void begin(const std::vector<std::string> &interfaces);
    bool firewalldAnswered() const;
    // The wait is over: the drop counter's count ends here, however much
    // later reports() is asked for. Without it, reports() reads it then.
    void endWait();

    // Every check, the PORT report first when it has a title.
    std::vector<CheckReport> reports(const CheckReport &port = {}) const;

Q_SIGNALS:
    // firewalld answered, or gave up.
    void firewalldFinished();

private:
    SystemFiles m_files;
    RouteLookup m_routes;
    std::vector<std::string> m_interfaces;
    std::optional<std::uint64_t> m_dropsBefore;
    std::optional<std::uint64_t> m_dropsAfter;
    bool m_waitEnded = false;
    FirewalldQuery m_firewalld;
};

// The reports as lines of plain text, each check's title followed by its
// notes and findings indented, then the verdict.
std::vector<std::string> diagnosisLines(const std::vector<CheckReport> &reports);

} // namespace core
