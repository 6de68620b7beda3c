// The checks on an empty discovery, each against a fake system folder and a
// fake routing table, and the verdict's choice among combined findings.

#include "FakeSystem.h"
#include "core/diagnosis/BasicChecks.h"
#include "core/diagnosis/ReversePathFilter.h"
#include "core/diagnosis/UfwCheck.h"
#include "core/diagnosis/Verdict.h"
#include "core/diagnosis/VpnRoute.h"

#include <QTest>

#include <map>

namespace {

// Spelled out as 33333 in the rule texts of ufw_data() and in the command ufw() looks for, so a
// new value here has to go there too. The range row needs it between 33000 and 34000.
constexpr std::uint16_t PORT = 33333;
// Both the key of the routing table in reversePath() and the address handed to the check. Were the
// two to differ, the lookup would answer NoRoute whatever the row says.
const std::string FOREIGN = "192.168.0.100";

// Names on one line, their values on the next, matched by position. The wanted counter stands
// second of three: netstat(17) gives the values 0, 17 and 5, so a reader one column off gets 0 or
// 5 and the test shows it.
QByteArray netstat(int drops)
{
    return "TcpExt: SyncookiesSent IPReversePathFilter TW\nTcpExt: 0 " + QByteArray::number(drops)
           + " 5\nIpExt: InNoRoutes\nIpExt: 0\n";
}

// A routing table: the interface each address leaves by, none when absent.
core::RouteLookup routesVia(const std::map<std::string, std::string> &devices)
{
    // The table is captured by value, since the lookup may be kept longer than the map it was made
    // from; vpn() passes one built within the call.
    return [devices](const std::string &address) {
        const auto found = devices.find(address);
        if (found == devices.end())
            return core::RouteAnswer{core::RouteAnswer::State::NoRoute, {}, "Network is unreachable"};
        return core::RouteAnswer{core::RouteAnswer::State::Found, found->second, address + " dev " + found->second};
    };
}

// Keeps the report's order, so one comparison covers how many findings there are, how sure each is
// and in what order they come.
std::vector<QString> certainties(const core::CheckReport &report)
{
    std::vector<QString> found;
    for (const core::Finding &finding : report.findings)
        found.push_back(QString::fromLatin1(core::certaintyText(finding.certainty)));
    return found;
}

// No texts give an empty string, which is why "" in a findings column means that nothing may be
// found. Two findings read "likely,measured", with no space after the comma.
QString joined(const std::vector<QString> &texts)
{
    QStringList list;
    for (const QString &text : texts)
        list << text;
    return list.join(QLatin1Char(','));
}

} // namespace

// QTest runs a slot once for each row of its _data partner, and the file-based ones build a new
// FakeSystem in the slot, so no file is left over from the row before. portAndInterfaces() has no
// rows and runs once.
class TestDiagnosisChecks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dropCounter_data();
    void dropCounter();
    void reversePath_data();
    void reversePath();
    void ufw_data();
    void ufw();
    void vpn_data();
    void vpn();
    void portAndInterfaces();
    void verdictOrder_data();
    void verdictOrder();
};

void TestDiagnosisChecks::dropCounter_data()
{
    QTest::addColumn<QByteArray>("netstat");
    QTest::addColumn<qint64>("drops"); // -1: unknown

    QTest::newRow("counted") << netstat(17) << qint64(17);
    QTest::newRow("no such counter") << QByteArray("TcpExt: A B\nTcpExt: 1 2\n") << qint64(-1);
    // The counter is named second but only one value follows. Looking it up by position has to
    // notice the end of the values and say unknown, not take the 1 of its neighbour.
    QTest::newRow("values cut short") << QByteArray("TcpExt: A IPReversePathFilter\nTcpExt: 1\n") << qint64(-1);
    QTest::newRow("not a number") << QByteArray("TcpExt: IPReversePathFilter\nTcpExt: x1\n") << qint64(-1);
    QTest::newRow("empty") << QByteArray() << qint64(-1);
}

void TestDiagnosisChecks::dropCounter()
{
    // From here on the name means the row's text and hides the helper function netstat(), which
    // only dropCounter_data() calls.
    QFETCH(QByteArray, netstat);
    QFETCH(qint64, drops);
    FakeSystem system;
    system.write(QStringLiteral("/proc/net/netstat"), netstat);
    const std::optional<std::uint64_t> counted = core::reversePathDrops(system.files());
    // An unset result becomes -1, so that unknown stays apart from a counter that was read and
    // stands at 0.
    QCOMPARE(counted ? qint64(*counted) : -1, drops);
}

void TestDiagnosisChecks::reversePath_data()
{
    // The kernel applies the higher of the two settings, "all" and the interface's own: 0 is off,
    // 1 strict, 2 loose. The rows put the deciding value now in one file, now in the other, so
    // reading just one of them would fail.
    QTest::addColumn<QByteArray>("all");
    QTest::addColumn<QByteArray>("own");
    QTest::addColumn<QString>("foreignRouteVia"); // empty: no route at all
    QTest::addColumn<int>("dropsDuringWait");
    QTest::addColumn<QString>("findings");

    // The laptop: default route on the Wi-Fi, the unit on the cable.
    QTest::newRow("strict, route back by another interface")
        << QByteArray("0") << QByteArray("1") << "wlan0" << 0 << "likely";
    // The higher of 1 and 0 is 1, so the filter is strict on eth0 although its own file says off.
    QTest::newRow("strict from all, the interface's own 0 does not lower it")
        << QByteArray("1") << QByteArray("0") << "wlan0" << 0 << "likely";
    QTest::newRow("strict, route back by the same interface")
        << QByteArray("1") << QByteArray("1") << "eth0" << 0 << "";
    // The bench laptop without a default route.
    QTest::newRow("loose, no route back") << QByteArray("0") << QByteArray("2") << "" << 0 << "likely";
    // Loose asks only for some route back to the sender, by whichever interface. The same wlan0
    // route under strict is a finding in the first row.
    QTest::newRow("loose, route back by another interface") << QByteArray("2") << QByteArray("0") << "wlan0" << 0 << "";
    QTest::newRow("off, no route back") << QByteArray("0") << QByteArray("0") << "" << 0 << "";
    // The text follows the report's order, the prediction and then the count. Which of them is
    // shown to the user is not decided here but by likeliestFinding().
    QTest::newRow("counted drops come first")
        << QByteArray("0") << QByteArray("1") << "wlan0" << 3 << "likely,measured";
    // Loose with a route back predicts no drops, so the one finding left rests on the counter
    // alone, which went from 100 to 101.
    QTest::newRow("counted drops where nothing predicted them")
        << QByteArray("0") << QByteArray("2") << "eth0" << 1 << "measured";
}

void TestDiagnosisChecks::reversePath()
{
    QFETCH(QByteArray, all);
    QFETCH(QByteArray, own);
    QFETCH(QString, foreignRouteVia);
    QFETCH(int, dropsDuringWait);
    QFETCH(QString, findings);

    FakeSystem system;
    system.write(QStringLiteral("/proc/sys/net/ipv4/conf/all/rp_filter"), all + '\n');
    system.write(QStringLiteral("/proc/sys/net/ipv4/conf/eth0/rp_filter"), own + '\n');
    std::map<std::string, std::string> routes;
    // Without a route the address must be missing from the map. An empty device stored for it
    // would come back as a route found, with no name, and the rows without a route would test
    // something else.
    if (!foreignRouteVia.isEmpty())
        routes[FOREIGN] = foreignRouteVia.toStdString();
    // The last two numbers are the counter before and after the wait. It starts at 100, not 0, so
    // that drops from earlier times must not count: 3 in the row gives 100 and 103, while 0 gives
    // 100 twice and no measured finding.
    const core::CheckReport report = core::checkReversePathFilter(
        system.files(), routesVia(routes), {{"eth0"}, {FOREIGN}, 100, 100 + std::uint64_t(dropsDuringWait)});
    QCOMPARE(joined(certainties(report)), findings);
    for (const core::Finding &finding : report.findings) {
        QCOMPARE(finding.cause, core::Cause::ReversePathFilter);
        // Both ways out, and the one to prefer first.
        QVERIFY(finding.fix.find("ip route add") < finding.fix.find("rp_filter=0"));
        // Also backs the order check above: find() gives npos, the largest value, for a missing
        // text, so the comparison alone would pass with no rp_filter=0 in the text at all.
        QVERIFY(finding.fix.find("net/ipv4/conf/'eth0'/rp_filter=0") != std::string::npos);
    }
}

void TestDiagnosisChecks::ufw_data()
{
    QTest::addColumn<QByteArray>("config"); // empty: not installed
    QTest::addColumn<QByteArray>("defaults");
    QTest::addColumn<QByteArray>("rules"); // "unreadable": root's only
    QTest::addColumn<QString>("findings");

    const QByteArray enabled = "# comment\nENABLED=yes\nLOGLEVEL=low\n";
    const QByteArray dropping = "IPV6=yes\nDEFAULT_INPUT_POLICY=\"DROP\"\nDEFAULT_OUTPUT_POLICY=\"ACCEPT\"\n";
    const QByteArray noRules = "*filter\n### RULES ###\n\n### END RULES ###\nCOMMIT\n";
    // A rule that is there but lets in something else, tcp to port 22. The check has to read what
    // a tuple allows, not just see that there is one.
    const QByteArray sshOnly = "### tuple ### allow tcp 22 0.0.0.0/0 any 0.0.0.0/0 in\n-A ufw-user-input ...\n";

    // Only ufw.conf is left out. The dropping policy and the rules file are still written, so they
    // must not count as a firewall without it.
    QTest::newRow("not installed") << QByteArray() << dropping << noRules << "";
    // The same policy as in the rows that are findings, but ENABLED=no has to end the matter
    // before the policy is looked at.
    QTest::newRow("installed, off at boot") << QByteArray("ENABLED=no\n") << dropping << noRules << "";
    QTest::newRow("accepts by default") << enabled << QByteArray("DEFAULT_INPUT_POLICY=\"ACCEPT\"\n") << noRules << "";
    QTest::newRow("drops, no rule") << enabled << dropping << sshOnly << "likely";
    QTest::newRow("rejects, no rule") << enabled << QByteArray("DEFAULT_INPUT_POLICY=\"REJECT\"\n") << noRules
                                      << "likely";
    QTest::newRow("allowed on every interface")
        << enabled << dropping << QByteArray("### tuple ### allow udp 33333 0.0.0.0/0 any 0.0.0.0/0 in\n") << "";
    // Three things must match at once: "any" covers udp, 33000:34000 holds 33333, and the ending
    // in_eth0 names the interface asked about.
    QTest::newRow("allowed on this interface, any protocol, in a range")
        << enabled << dropping << QByteArray("### tuple ### allow any 33000:34000 0.0.0.0/0 any 0.0.0.0/0 in_eth0\n")
        << "";
    // Differs from an allowing rule only in its ending: in_wlan0 does not help datagrams that
    // arrive on eth0.
    QTest::newRow("allowed on another interface only")
        << enabled << dropping << QByteArray("### tuple ### allow udp 33333 0.0.0.0/0 any 0.0.0.0/0 in_wlan0\n")
        << "likely";
    // The first rule that matches decides, so the deny wins though an allow follows. The default
    // here is ACCEPT, so the finding can come from the deny alone, and its port has to be picked
    // out of the list 80,33333.
    QTest::newRow("denied before it is allowed")
        << enabled << QByteArray("DEFAULT_INPUT_POLICY=\"ACCEPT\"\n")
        << QByteArray("### tuple ### deny udp 80,33333 0.0.0.0/0 any 0.0.0.0/0 in\n"
                      "### tuple ### allow udp 33333 0.0.0.0/0 any 0.0.0.0/0 in\n")
        << "likely";
    QTest::newRow("tcp only") << enabled << dropping
                              << QByteArray("### tuple ### allow tcp 33333 0.0.0.0/0 any 0.0.0.0/0 in\n") << "likely";
    // The policy is known to drop but a rule may still let the port in, so the finding is weaker
    // than the "likely" of a file that was read.
    QTest::newRow("rules unreadable") << enabled << dropping << QByteArray("unreadable") << "possible";
}

void TestDiagnosisChecks::ufw()
{
    QFETCH(QByteArray, config);
    QFETCH(QByteArray, defaults);
    QFETCH(QByteArray, rules);
    QFETCH(QString, findings);

    FakeSystem system;
    // An empty file would not do for "not installed": ufw.conf must be absent.
    if (!config.isEmpty())
        system.write(QStringLiteral("/etc/ufw/ufw.conf"), config);
    system.write(QStringLiteral("/etc/default/ufw"), defaults);
    if (rules == "unreadable")
        system.makeUnreadable(QStringLiteral("/etc/ufw/user.rules"));
    else
        system.write(QStringLiteral("/etc/ufw/user.rules"), rules);

    const core::CheckReport report = core::checkUfw(system.files(), {"eth0"}, PORT);
    QCOMPARE(joined(certainties(report)), findings);
    for (const core::Finding &finding : report.findings) {
        QCOMPARE(finding.cause, core::Cause::Firewall);
        // Scoped to the interface: not every network's datagrams.
        QVERIFY2(finding.fix.find("sudo ufw allow in on 'eth0' to any port 33333 proto udp") != std::string::npos,
                 finding.fix.c_str());
    }
    // There is a first finding here, as QCOMPARE above leaves the method unless this row gave
    // exactly one "possible". Its text must also tell how to see the rules the check could not
    // read.
    if (rules == "unreadable")
        QVERIFY(report.findings.front().fix.find("sudo ufw status") != std::string::npos);
}

void TestDiagnosisChecks::vpn_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QByteArray>("uevent");
    QTest::addColumn<QString>("extraFile"); // below the device's folder
    QTest::addColumn<QByteArray>("extraText");
    QTest::addColumn<bool>("found");

    QTest::newRow("WireGuard") << "wg0" << QByteArray("DEVTYPE=wireguard\nINTERFACE=wg0\n") << "" << QByteArray()
                               << true;
    QTest::newRow("ppp") << "ppp0" << QByteArray("DEVTYPE=ppp\n") << "" << QByteArray() << true;
    // The uevent has no DEVTYPE and the name gives nothing away, so the tun_flags file in the
    // device's folder is all there is to know it by.
    QTest::newRow("tun, which says no type")
        << "corp" << QByteArray("INTERFACE=corp\n") << "tun_flags" << QByteArray("0x1001\n") << true;
    QTest::newRow("no link layer") << "x" << QByteArray("INTERFACE=x\n") << "type" << QByteArray("65534\n") << true;
    // The kernel's kind, not the name: a plain link called like a tunnel.
    QTest::newRow("Ethernet named tun0") << "tun0" << QByteArray("INTERFACE=tun0\n") << "type" << QByteArray("1\n")
                                         << false;
    QTest::newRow("Wi-Fi") << "wlan0" << QByteArray("DEVTYPE=wlan\n") << "" << QByteArray() << false;
}

void TestDiagnosisChecks::vpn()
{
    QFETCH(QString, device);
    QFETCH(QByteArray, uevent);
    QFETCH(QString, extraFile);
    QFETCH(QByteArray, extraText);
    QFETCH(bool, found);

    FakeSystem system;
    const QString folder = QStringLiteral("/sys/class/net/") + device + QLatin1Char('/');
    system.write(folder + QStringLiteral("uevent"), uevent);
    if (!extraFile.isEmpty())
        system.write(folder + extraFile, extraText);
    const core::SystemFiles files = system.files();
    // Holds a reference to files, which therefore has to stay a local of this method for as long
    // as kindOf is called.
    const core::LinkKindLookup kindOf = [&files](const std::string &name) { return core::linkKind(files, name); };
    // The table knows the probe address and nothing else, so a check that asked for the route to
    // another address would get NoRoute and find nothing.
    const core::CheckReport report
        = core::checkVpnRoute(routesVia({{core::PUBLIC_PROBE_ADDRESS, device.toStdString()}}), kindOf);
    QCOMPARE(report.findings.size(), found ? 1u : 0u);
    if (found) {
        QCOMPARE(report.findings.front().certainty, core::Certainty::Possible);
        QVERIFY(report.findings.front().text.find("kill switch") != std::string::npos);
    }

    // With no route out there is no device whose kind could be looked up, so even the rows with a
    // tunnel must give no finding.
    const core::CheckReport noRoute = core::checkVpnRoute(routesVia({}), kindOf);
    QVERIFY(noRoute.findings.empty());
}

void TestDiagnosisChecks::portAndInterfaces()
{
    QVERIFY(core::checkPort(PORT, "", "").findings.empty());
    // The second text is the error met when taking the port, the third who holds it. The holder
    // must turn up in the advice, so that the user knows what to close.
    const core::CheckReport held = core::checkPort(PORT, "Address already in use", "pellar-udp (pid 42)");
    QCOMPARE(held.findings.size(), 1u);
    QCOMPARE(held.findings.front().certainty, core::Certainty::Measured);
    QVERIFY(held.findings.front().fix.find("pellar-udp (pid 42)") != std::string::npos);

    QVERIFY(core::checkBroadcastInterfaces({"eth0"}).findings.empty());
    QCOMPARE(core::checkBroadcastInterfaces({}).findings.size(), 1u);
}

void TestDiagnosisChecks::verdictOrder_data()
{
    using core::Cause;
    using core::Certainty;
    // Rows are written so that the expected finding is rarely the first in the list; a choice by
    // position would fail.
    QTest::addColumn<std::vector<core::Finding>>("findings");
    QTest::addColumn<int>("verdictIndex"); // -1: none

    // The texts differ from one finding to the next because verdictOrder() tells by them which was
    // chosen; keep them distinct when adding one.
    const core::Finding held{Cause::PortHeld, Certainty::Measured, "held", "close"};
    const core::Finding noInterface{Cause::NoBroadcastInterface, Certainty::Likely, "none", "cable"};
    const core::Finding dropsCounted{Cause::ReversePathFilter, Certainty::Measured, "counted", "route"};
    const core::Finding strict{Cause::ReversePathFilter, Certainty::Likely, "strict", "route"};
    const core::Finding ufwDrops{Cause::Firewall, Certainty::Likely, "ufw", "allow"};
    const core::Finding zoneUnknown{Cause::Firewall, Certainty::Possible, "zone", "add-port"};
    const core::Finding vpn{Cause::VpnRoute, Certainty::Possible, "vpn", "local access"};

    QTest::newRow("nothing found") << std::vector<core::Finding>{} << -1;
    // How sure a finding is comes first, its cause second. Held and counted are both measured, so
    // the cause decides between them, and the last of the four, index 3, wins.
    QTest::newRow("a held port before everything") << std::vector{vpn, ufwDrops, dropsCounted, held} << 3;
    // Measured beats likely, whatever the causes.
    QTest::newRow("counted drops before a firewall that drops") << std::vector{ufwDrops, dropsCounted} << 1;
    QTest::newRow("what drops before what may") << std::vector{zoneUnknown, vpn, strict} << 2;
    QTest::newRow("equally sure: the filter before the firewall") << std::vector{ufwDrops, strict} << 1;
    QTest::newRow("equally sure: no interface before the filter") << std::vector{strict, noInterface} << 1;
    // Both are only possible, so the cause decides again: the firewall at index 1 goes before the
    // VPN at index 0.
    QTest::newRow("a firewall that may before a VPN that may") << std::vector{vpn, zoneUnknown} << 1;
    QTest::newRow("the first of two alike") << std::vector{ufwDrops, ufwDrops} << 0;
}

void TestDiagnosisChecks::verdictOrder()
{
    QFETCH(std::vector<core::Finding>, findings);
    QFETCH(int, verdictIndex);
    // Spread over reports as the checks would give them.
    std::vector<core::CheckReport> reports;
    // One report for each finding, so the choice has to be made across reports and not just within
    // one. No findings give no reports at all.
    for (const core::Finding &finding : findings)
        reports.push_back({"check", {}, {finding}});
    const std::optional<core::Finding> best = core::likeliestFinding(reports);
    QCOMPARE(best.has_value(), verdictIndex >= 0);
    const std::string verdict = core::verdictText(reports);
    // Leaves before the index is used: -1 turned into a size_t would point far outside the list.
    // The verdict text was already built above, so that it is also run on no reports.
    if (!best)
        return;
    QCOMPARE(best->text, findings[std::size_t(verdictIndex)].text);
    QVERIFY(verdict.find(best->text) != std::string::npos);
    QVERIFY(verdict.find("Fix: " + best->fix) != std::string::npos);
}

// A QCoreApplication is enough, so the test runs without a display.
QTEST_GUILESS_MAIN(TestDiagnosisChecks)
#include "tst_diagnosischecks.moc"
