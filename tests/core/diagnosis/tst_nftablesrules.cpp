// Real packet filter rules, loaded with nft into the test's own network
// namespace (where it is root), read back as the check reads them: whether
// an input chain drops a unit's answer before anything accepts it.

#include "core/diagnosis/NftablesCheck.h"
#include "core/diagnosis/Verdict.h"
#include "core/text/TerminalText.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Puts rule sets into the kernel through nft, reads them back with readNftRuleset() and judges
// them with checkNftables(). One test compares the certainty of the findings and the rule or
// policy they blame; the other runs the suggested command through sh with nft only checking it.
// The loaded rules are state shared by all rows, so each load begins with a flush, and the last
// one leaves nothing behind. If even an empty load fails, no test runs.
constexpr std::uint16_t PORT = 33333;
constexpr int NFT_WAIT_MS = 10000;

// Replaces every rule with RULES (nft's own language); true when nft took them.
bool loadRules(const QByteArray &rules)
{
    // Flush and rules travel in one input, which nft applies as a whole: when it refuses the
    // rules, the old ones stay, and the caller must not go on. Empty RULES only flush.
    QProcess nft;
    nft.start(QStringLiteral("nft"), {QStringLiteral("-f"), QStringLiteral("-")});
    nft.write("flush ruleset\n" + rules);
    // nft reads its input to the end, so without this it would wait until the time runs out.
    nft.closeWriteChannel();
    // The exit code means something only after a normal exit, hence the order of the tests.
    return nft.waitForFinished(NFT_WAIT_MS) && nft.exitStatus() == QProcess::NormalExit && nft.exitCode() == 0;
}

} // namespace

class TestNftablesRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase() { loadRules({}); }

    void inputChains_data();
    void inputChains();
    void printedRuleIsAccepted_data();
    void printedRuleIsAccepted();
};

void TestNftablesRules::initTestCase()
{
    // Flushing needs both the program and the right to change rules, so it probes for both. A skip
    // here skips every test of the class.
    if (!loadRules({}))
        QSKIP("nft cannot be run here (Debian's nftables package, as root in the private network)");
}

void TestNftablesRules::inputChains_data()
{
    QTest::addColumn<QByteArray>("rules");
    QTest::addColumn<QString>("findings");  // certainties, comma-separated
    QTest::addColumn<QString>("droppedBy"); // in the first finding

    // Left open on purpose: a row appends its own rules and then the closing braces in end.
    const QByteArray dropping
        = "table inet filter {\n chain input {\n  type filter hook input priority 0; policy drop;\n"
          "  ct state established,related accept\n";
    const QByteArray end = " }\n}\n";

    QTest::newRow("no rules") << QByteArray() << ""
                              << "";
    // A chain that names no policy accepts, and the one rule drops TCP, which the answer is not.
    QTest::newRow("accepting policy") << QByteArray(
        "table ip t {\n chain input {\n  type filter hook input priority 0;\n"
        "  tcp dport 22 drop\n }\n}\n")
                                      << ""
                                      << "";
    // Established traffic is no help: an answer to a broadcast is new.
    QTest::newRow("drop policy, only established accepted") << dropping + end << "likely"
                                                            << "policy";
    // The interface asked about is lo and the set holds 33333, so the accept comes before the
    // policy.
    QTest::newRow("drop policy, the port accepted on the interface")
        << dropping + "  iifname \"lo\" udp dport { 53, 33333 } accept\n" + end << ""
        << "";
    // eth* does not match lo, so this accept is no help and the policy still drops.
    QTest::newRow("drop policy, the port accepted on another interface")
        << dropping + "  iifname \"eth*\" udp dport 33333 accept\n" + end << "likely"
        << "policy";
    // 33333 lies within 33000-34000 and a drop is final, so the accept in rule 2 is never reached.
    // Rules are counted from 1.
    QTest::newRow("a range dropped before it is accepted")
        << QByteArray("table inet filter {\n chain input {\n  type filter hook input priority 0; policy accept;\n"
                      "  udp dport 33000-34000 drop\n  udp dport 33333 accept\n }\n}\n")
        << "likely"
        << "rule 1";
    // Names neither port nor interface, yet covers the answer, which is new UDP traffic.
    QTest::newRow("new UDP accepted") << dropping + "  meta l4proto udp ct state new accept\n" + end << ""
                                      << "";
    // Whether the accept applies hangs on the sender's address, so the drop is only possible, not
    // likely.
    QTest::newRow("a rule that tests the source first")
        << dropping + "  ip saddr 10.0.0.0/8 accept\n" + end << "possible"
        << "policy";
    // != turns a match around.
    QTest::newRow("dropped on every interface but another")
        << QByteArray("table inet filter {\n chain input {\n  type filter hook input priority 0; policy accept;\n"
                      "  iifname != \"eth0\" udp dport 33333 drop\n }\n}\n")
        << "likely"
        << "rule 1";
    // The interface is lo itself, so the match fails and the accepting policy decides.
    QTest::newRow("dropped on every interface but this one")
        << QByteArray("table inet filter {\n chain input {\n  type filter hook input priority 0; policy accept;\n"
                      "  iifname != \"lo\" udp dport 33333 drop\n }\n}\n")
        << ""
        << "";
    QTest::newRow("every other port dropped")
        << QByteArray("table inet filter {\n chain input {\n  type filter hook input priority 0; policy accept;\n"
                      "  udp dport != 33333 drop\n }\n}\n")
        << ""
        << "";
    // An accept ends only its own chain: the packet still goes on to the chain with priority 10. A
    // reject counts as a drop, and "rule 1" is counted within that second chain.
    QTest::newRow("two chains, the second drops")
        << QByteArray("table ip a {\n chain input {\n  type filter hook input priority 0; policy accept;\n }\n}\n"
                      "table ip b {\n chain input {\n  type filter hook input priority 10; policy accept;\n"
                      "  udp dport 33333 reject\n }\n}\n")
        << "likely"
        << "rule 1";
}

void TestNftablesRules::inputChains()
{
    QFETCH(QByteArray, rules);
    QFETCH(QString, findings);
    QFETCH(QString, droppedBy);

    QVERIFY(loadRules(rules));
    const core::NftRuleset ruleset = core::readNftRuleset();
    QCOMPARE(ruleset.state, core::NftRuleset::State::Read);
    const core::CheckReport report = core::checkNftables(ruleset, {"lo"}, PORT);
    QStringList certainties;
    for (const core::Finding &finding : report.findings)
        certainties << QString::fromLatin1(core::certaintyText(finding.certainty));
    // Joining an empty list gives an empty string, which is how the rows without findings are
    // written.
    QCOMPARE(certainties.join(QLatin1Char(',')), findings);
    if (report.findings.empty())
        return;
    const core::Finding &finding = report.findings.front();
    QCOMPARE(finding.cause, core::Cause::Firewall);
    QVERIFY2(finding.text.find("(by its " + droppedBy.toStdString() + ")") != std::string::npos, finding.text.c_str());
    // The single quotes are for the shell, the double ones inside them for nft.
    QVERIFY2(finding.fix.find("iifname '\"lo\"' udp dport 33333 accept") != std::string::npos, finding.fix.c_str());
}

void TestNftablesRules::printedRuleIsAccepted_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QByteArray>("chain");
    QTest::addColumn<QByteArray>("interface");

    QTest::newRow("plain names") << QByteArray("filter") << QByteArray("input") << QByteArray("eth0");
    QTest::newRow("a command substitution in the interface's name")
        << QByteArray("filter") << QByteArray("input") << QByteArray("$(touch${IFS}x)");
    QTest::newRow("nft's own syntax in the interface's name")
        << QByteArray("filter") << QByteArray("input") << QByteArray("$x;{@s}#");
    // A single quote cannot stand inside single quotes, so the printed command has to quote it in
    // some other way.
    QTest::newRow("a single quote in the interface's name")
        << QByteArray("filter") << QByteArray("input") << QByteArray("a'b");
    QTest::newRow("the other characters of nft's plain words")
        << QByteArray("x.y/z-1") << QByteArray("_in.put") << QByteArray("eth0.100");
}

// The fix pasted into a shell, with nft --check in sudo's place: nft takes
// the rule as it stands (and, checking, inserts nothing), and the shell ran
// nothing the name held.
void TestNftablesRules::printedRuleIsAccepted()
{
    QFETCH(QByteArray, table);
    QFETCH(QByteArray, chain);
    QFETCH(QByteArray, interface);

    // Table and chain go in bare, so the rows may use only names that nft takes without quotes. An
    // empty chain that drops by policy gives exactly one finding.
    QVERIFY(loadRules("table inet " + table + " {\n chain " + chain
                      + " {\n  type filter hook input priority 0; policy drop;\n }\n}\n"));
    // The interface need not exist: iifname compares names, whereas iif would look the interface
    // up.
    const core::CheckReport report = core::checkNftables(core::readNftRuleset(), {interface.toStdString()}, PORT);
    QCOMPARE(report.findings.size(), 1u);
    // As doctor prints it and the findings window shows it.
    const std::string fix = core::terminalUtf8(report.findings.front().fix);
    const std::string root = "`sudo nft ";
    QVERIFY2(fix.starts_with(root), fix.c_str());
    // Takes what lies between "sudo nft " and the closing backtick, so that --check can go in
    // front of it: "insert rule inet filter input ..." and so on.
    const std::string command = fix.substr(root.size(), fix.find('`', root.size()) - root.size());

    QTemporaryDir folder;
    QProcess shell;
    shell.setWorkingDirectory(folder.path());
    shell.start(QStringLiteral("sh"), {QStringLiteral("-c"), "nft --check " + QString::fromStdString(command)});
    QVERIFY(shell.waitForFinished(NFT_WAIT_MS));
    // On failure the message is nft's own complaint, or the shell's.
    QVERIFY2(shell.exitCode() == 0, shell.readAllStandardError().constData());
    // A substitution that ran, such as $(touch${IFS}x), would have left its file x here.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

QTEST_GUILESS_MAIN(TestNftablesRules)
#include "tst_nftablesrules.moc"
