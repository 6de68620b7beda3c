/*
 * Runs the checks in a fixed order: the listening port, the interfaces and their routes, one real
 * discovery, then the diagnosis of why units may go unheard. Each step appends to one text, and a
 * failed step also sets the exit code through the `finding` lambda. The port is probed first
 * because the discovery is skipped when it is held. Reports are gathered last, once the wait is
 * over and firewalld has answered or run out of time. For JSON the collected facts are written
 * instead of the text.
 */
#include "ctl/DoctorCommand.h"

#include "core/diagnosis/BasicChecks.h"
#include "core/diagnosis/DiscoveryDiagnosis.h"
#include "core/message/UnitMessage.h"
#include "core/net/DatagramSocket.h"
#include "core/net/LinkError.h"
#include "core/net/NetworkInterfaces.h"
#include "core/session/UnitSession.h"
#include "core/text/TerminalText.h"
#include "ctl/BroadcastRoutes.h"
#include "ctl/CtlKeeping.h"
#include "ctl/DoctorFindings.h"
#include "ctl/EventWait.h"
#include "ctl/ExitCodes.h"
#include "ctl/JsonWriter.h"
#include "ctl/PortHolders.h"
#include "ctl/StandardOutput.h"
#include "ctl/TextEncoding.h"
#include "ctl/TextTable.h"
#include "ctl/UnitAddress.h"

#include <QString>

#include <optional>

namespace ctl {
namespace {

constexpr std::chrono::milliseconds ANSWER_WAIT{1000};
const std::string INDENT = "  ";
// firewalld is asked while the discovery waits; where it is slower, this
// much longer at most.
constexpr std::chrono::milliseconds FIREWALL_WAIT{2 * core::FirewalldQuery::CALL_TIMEOUT_MS};

// A copy of what doctorJson() needs from a listed unit, since the session and its unit list are
// gone by the time the JSON is written.
struct AnsweredUnit {
    std::string address;
    int sourcePort = 0;
    std::string interface;
    std::string name; // Latin-1, as the unit sent it
};

// Whatever the session names on standard error while the discovery goes
// out, collected and passed on.
std::vector<std::string> *collectedWarnings = nullptr;
// The handler that was installed before collectWarning(); set when the discovery is about to go
// out.
QtMessageHandler passedOnTo = nullptr;

void collectWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Only warnings are kept for the report, and only while a vector is there to take them.
    if (collectedWarnings && type == QtWarningMsg)
        collectedWarnings->push_back(message.toStdString());
    // Passed on whatever its type, so a collected warning shows on standard error as well as in
    // the report.
    passedOnTo(type, context, message);
}

// Nothing when the port could be bound; else why not.
std::optional<core::LinkError> portProblem()
{
    // Binding is the test itself. The probe is a local, so it is gone before runDoctor() opens a
    // session of its own.
    try {
        core::DatagramSocket probe;
        probe.bindAny(core::LISTEN_PORT);
        return std::nullopt;
    } catch (const core::LinkError &failure) {
        return failure;
    }
}

// A failure's text on one line; it may carry a name from outside.
std::string simplified(const char *text)
{
    // Runs of white space become single blanks first, so a line break turns into a blank before
    // the escaping could show it as a control character.
    return core::terminalUtf8(QString::fromUtf8(text).simplified().toStdString());
}

std::string interfacesText(const std::vector<core::NetworkInterface> &interfaces)
{
    if (interfaces.empty())
        return "Interfaces a discovery goes through: none that can broadcast; it goes once, by the routing table\n"
               + INDENT + "route: " + core::terminalUtf8(broadcastRoute()) + '\n';
    std::string text = "Interfaces a discovery goes through:\n";
    for (const core::NetworkInterface &interface : interfaces) {
        const InterfaceState state = interfaceState(interface.name);
        text += INDENT + core::terminalUtf8(interface.name) + (state.up ? " up" : " down")
                + (state.running ? "" : ", no carrier") + '\n';
        for (const InterfaceAddress &address : state.addresses)
            text += INDENT + INDENT + "address " + address.address + '/' + std::to_string(address.prefixLength)
                    + (address.broadcast.empty() ? ", no broadcast address" : ", broadcast " + address.broadcast)
                    + '\n';
        text += INDENT + INDENT + "route: " + core::terminalUtf8(broadcastRoute(interface.name)) + '\n';
    }
    return text;
}

std::string unitsText(const core::UnitSession &session)
{
    const core::UnitList &units = session.unitList();
    std::string text = "Answers within " + std::to_string(ANSWER_WAIT.count()) + " ms: " + std::to_string(units.size())
                       + (units.size() == 1 ? " unit" : " units") + '\n';
    TextTable table;
    for (std::size_t row = 0; row < units.size(); ++row) {
        const core::ListedUnit &unit = units.at(row);
        std::string name;
        core::appendTerminalLatin1(name, unit.name);
        const std::string interface = interfaceText(unit.interfaceIndex);
        table.addRow({INDENT + unit.address.text() + ':' + std::to_string(unit.sourcePort),
                      interface.empty() ? "-" : core::terminalUtf8(interface), name});
    }
    // Counted apart from the list, so the total in the heading does not include these messages.
    const std::uint64_t others = session.otherMessageCount();
    return text + table.text()
           + (others > 0 ? INDENT + "and " + std::to_string(others) + " other unit messages\n" : "");
}

std::vector<std::string> interfaceNames(const std::vector<core::NetworkInterface> &interfaces)
{
    std::vector<std::string> names;
    for (const core::NetworkInterface &interface : interfaces)
        names.push_back(interface.name);
    return names;
}

void waitForFirewalld(core::DiscoveryDiagnosis &diagnosis)
{
    // The answer may have come during the discovery's wait. Its signal would then be past, and
    // waiting for it would last the whole FIREWALL_WAIT.
    if (diagnosis.firewalldAnswered())
        return;
    // Declared before `context` and so destroyed after it: the connection ends before the wait its
    // lambda refers to.
    EventWait wait;
    // Disconnected when this returns, with the wait it finishes.
    QObject context;
    QObject::connect(&diagnosis, &core::DiscoveryDiagnosis::firewalldFinished, &context, [&wait] { wait.finish(); });
    wait.run(FIREWALL_WAIT);
}

// With the port held, `sent` is false and `answered` is empty, so the object keeps the same
// members and units is an empty array.
std::string doctorJson(bool portFree, bool sent, const std::vector<AnsweredUnit> &answered,
                       const std::vector<core::CheckReport> &reports, bool withVerdict)
{
    std::string out;
    JsonWriter json(out);
    json.beginObject().key("port_free").boolean(portFree);
    json.key("discovery_sent").boolean(sent);
    json.key("units").beginArray();
    for (const AnsweredUnit &unit : answered) {
        json.beginObject().key("address").string(unit.address);
        json.key("source_port").number(unit.sourcePort);
        json.key("interface");
        // An unknown interface is null here, where the table for people shows a dash.
        unit.interface.empty() ? json.null() : json.utf8String(unit.interface);
        json.key("name").string(unit.name);
        json.endObject();
    }
    json.endArray();
    writeFindingsJson(json, reports, withVerdict);
    json.endObject();
    return out + '\n';
}

} // namespace

int runDoctor(const Invocation &invocation)
{
    std::string text;
    int exitCode = EXIT_DONE;
    // Every finding adds its line, but the first one decides the exit code. A send warning
    // followed by no answer prints both lines and ends with EXIT_SOCKET_FAILURE (1), not
    // EXIT_NO_ANSWER (3).
    const auto finding = [&](int code, const std::string &line) {
        text += line + '\n';
        if (exitCode == EXIT_DONE)
            exitCode = code;
    };

    const std::string port = "Port " + std::to_string(core::LISTEN_PORT);
    const std::optional<core::LinkError> problem = portProblem();
    core::CheckReport portReport;
    if (!problem) {
        text += port + ": free\n";
    } else {
        const std::string holders = holdersText(udpPortHolders(core::LISTEN_PORT));
        portReport = core::checkPort(core::LISTEN_PORT, simplified(problem->what()), holders);
        finding(EXIT_SOCKET_FAILURE,
                port + ": " + simplified(problem->what())
                    + (holders.empty() ? "" : "\n" + INDENT + "held by " + holders + "; close it to use pellar-ctl"));
    }

    const std::vector<core::NetworkInterface> interfaces = core::broadcastInterfaces();
    text += interfacesText(interfaces);
    // Lives outside the branches below because its reports are wanted even when no discovery is
    // sent. It begins before the discovery so that its firewalld query can run during the wait.
    core::DiscoveryDiagnosis diagnosis;
    diagnosis.begin(interfaceNames(interfaces));
    bool sent = false;
    std::vector<AnsweredUnit> answered;

    if (problem) {
        text += "Discovery: not sent, as no answer could be heard while the port is held\n";
    } else {
        core::UnitSession session(core::openBoundSource, CTL_KEEPING);
        session.openDeliveries();
        std::vector<std::string> warnings;
        // Set before the handler is installed, so that the first warning already finds the vector.
        collectedWarnings = &warnings;
        passedOnTo = qInstallMessageHandler(collectWarning);
        std::optional<core::LinkError> sendFailure;
        // The failure is kept rather than reported in the catch, so that the previous handler is
        // back on both paths before anything else happens.
        try {
            session.discoverUnits();
        } catch (const core::LinkError &failure) {
            sendFailure = failure;
        }
        // The handler is taken out before the pointer is cleared. `warnings` is local to this
        // block, so the pointer must not outlast it.
        qInstallMessageHandler(passedOnTo);
        collectedWarnings = nullptr;

        std::string sentThrough;
        // Interfaces eth0 and wlan0 give " through eth0, wlan0". With none the text stays empty,
        // and the line below says "by the routing table" instead.
        for (const core::NetworkInterface &interface : interfaces)
            sentThrough += (sentThrough.empty() ? " through " : ", ") + core::terminalUtf8(interface.name);
        std::string discovery = "Discovery: ";
        appendHexBytes(discovery, core::buildDiscovery());
        discovery += " to " + std::string(core::BROADCAST_ADDRESS) + ':' + std::to_string(core::UNIT_PORT)
                     + (sentThrough.empty() ? " by the routing table" : sentThrough);
        if (sendFailure) {
            finding(EXIT_SOCKET_FAILURE, discovery + ": not sent, " + simplified(sendFailure->what()));
        } else {
            // Set even if warnings were collected: discovery_sent can be true while the exit code
            // is EXIT_SOCKET_FAILURE.
            sent = true;
            text += discovery + '\n';
            // A warning means failure for the exit code, yet the wait goes ahead, as units may
            // still answer.
            for (const std::string &warning : warnings)
                finding(EXIT_SOCKET_FAILURE, INDENT + core::terminalUtf8(warning));
            EventWait().run(ANSWER_WAIT);
            // Ends the diagnosis's wait as soon as the event loop returns, and before reports() is
            // asked for.
            diagnosis.endWait();
            text += unitsText(session);
            for (std::size_t row = 0; row < session.unitList().size(); ++row) {
                const core::ListedUnit &unit = session.unitList().at(row);
                answered.push_back({unit.address.text(), unit.sourcePort, interfaceText(unit.interfaceIndex),
                                    unit.name});
            }
            if (session.unitList().empty())
                finding(EXIT_NO_ANSWER, INDENT + "no unit answered");
        }
    }
    // Reached when nothing was sent too; the reports below are then made all the same, with the
    // port's own report among their input.
    waitForFirewalld(diagnosis);
    const std::vector<core::CheckReport> reports = diagnosis.reports(portReport);
    // A verdict only where something failed: where units answered, a
    // finding is at most about the ones that did not.
    const bool withVerdict = exitCode != EXIT_DONE;
    text += "Checks on why units may not be heard:\n" + findingsText(reports, withVerdict);
    // Only `finding` calls count here. When units answered and nothing failed, the reports may
    // still hold findings above this line, and the exit code stays EXIT_DONE.
    text += exitCode == EXIT_DONE ? "Nothing wrong found.\n" : "Something is wrong: see above.\n";
    // Replaces the whole text, so nothing written for people mixes with the JSON. The exit code is
    // the same in either format.
    if (invocation.format == OutputFormat::Json)
        text = doctorJson(!problem, sent, answered, reports, withVerdict);
    writeStandardOutput(text);
    return exitCode;
}

} // namespace ctl
