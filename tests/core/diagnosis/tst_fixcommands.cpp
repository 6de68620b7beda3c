// The commands the findings suggest, with hostile interface and zone names
// in them, copied from the lines doctor prints (and the findings window
// shows: both escape what the terminal would obey) and pasted into sh and
// bash, printf standing in for sudo: the words the shell hands over are the
// words the program would get, and the shell runs in an empty folder, where
// anything a name made it run by accident leaves a file.

#include "FakeSystem.h"
#include "core/diagnosis/FirewalldZones.h"
#include "core/diagnosis/NftablesCheck.h"
#include "core/diagnosis/ReversePathFilter.h"
#include "core/diagnosis/UfwCheck.h"
#include "core/text/TerminalText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

// Runs the commands suggested by four checks through real shells and compares the resulting words
// with expected lists. For each name, suggestions() feeds the checks faked system states that make
// them propose a fix, commandsIn() pulls the root commands out of the escaped report texts, and
// paste() lets a shell split each one. The comparison goes by position, so the expected lists must
// follow the order in which commandsIn() walks a report. A name that a check cannot carry must
// appear in no command, and the fix must say that none is shown. Table and chain names are tried
// separately, on the nftables check alone.
constexpr std::uint16_t PORT = 33333;
constexpr int SHELL_WAIT_MS = 10000;
const std::string FOREIGN = "192.168.0.100";
const std::string ROOT = "sudo ";
const QStringList SHELLS{"sh", "bash"};

using Words = QList<QByteArray>;

// What comes after "sudo " in each command set between backticks.
std::vector<std::string> rootCommands(const std::string &text)
{
    // Backticks are paired from left to right: "`sudo ip a` or `ls`" gives "ip a" alone, and a
    // last backtick without a partner ends the scan.
    std::vector<std::string> found;
    std::size_t open = text.find('`');
    while (open != std::string::npos) {
        const std::size_t close = text.find('`', open + 1);
        if (close == std::string::npos)
            break;
        const std::string quoted = text.substr(open + 1, close - open - 1);
        if (quoted.starts_with(ROOT))
            found.push_back(quoted.substr(ROOT.size()));
        // Going on behind the closing backtick keeps the prose between two commands from being
        // read as a command.
        open = text.find('`', close + 1);
    }
    return found;
}

struct Pasted {
    Words words;
    QStringList leftBehind; // what the shell made in its folder
};

// A shell that fails, exits with an error or runs out of time gives an empty result. Its empty
// leftBehind then looks like a good run, so callers have to compare the words too.
Pasted paste(const QString &shell, const std::string &command)
{
    QTemporaryDir folder;
    QProcess process;
    process.setWorkingDirectory(folder.path());
    // The command goes in unquoted, so the shell itself splits and expands it. printf repeats its
    // format for each argument and ends each with a NUL, the one byte an argument cannot hold: "ip
    // route" comes back as "ip\0route\0".
    process.start(shell, {QStringLiteral("-c"), "printf '%s\\000' " + QString::fromStdString(command)});
    Pasted pasted;
    if (!process.waitForFinished(SHELL_WAIT_MS) || process.exitCode() != 0)
        return pasted;
    QByteArray output = process.readAllStandardOutput();
    // Without this, "a\0b\0" would split into three words, the last one empty.
    output.chop(1); // the last word's end
    pasted.words = output.split('\0');
    // Hidden entries count as well, or a file whose name starts with a dot would go unnoticed.
    pasted.leftBehind = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    return pasted;
}

Words words(std::initializer_list<QByteArray> list)
{
    return Words(list);
}

// Every command that runs something as root in the report's texts, as
// they show.
std::vector<std::string> commandsIn(const core::CheckReport &report)
{
    std::vector<std::string> all;
    // Escaping comes before the search, so the commands are what a user would copy, not the raw
    // text of the report.
    const auto take = [&all](const std::string &text) {
        for (const std::string &command : rootCommands(core::terminalUtf8(text)))
            all.push_back(command);
    };
    for (const std::string &note : report.notes)
        take(note);
    // Notes come first, then each finding's text before its fix. Repeated commands are kept, as
    // the expected lists count them.
    for (const core::Finding &finding : report.findings) {
        take(finding.text);
        take(finding.fix);
    }
    return all;
}

// The expected words hold only for a check that can carry the name; for the others the test leaves
// them unread.
struct Suggested {
    QString check;
    core::CheckReport report;
    std::vector<Words> expected; // each command's words when it carries the name
};

// Each check brought to suggest its fix for an interface, or a zone, of NAME.
std::vector<Suggested> suggestions(const QByteArray &name)
{
    const std::string text = name.toStdString();
    std::vector<Suggested> all;

    // An enabled firewall that drops by default and has no user rules, so nothing lets the port
    // in.
    FakeSystem ufw;
    ufw.write(QStringLiteral("/etc/ufw/ufw.conf"), "ENABLED=yes\n");
    ufw.write(QStringLiteral("/etc/default/ufw"), "DEFAULT_INPUT_POLICY=\"DROP\"\n");
    ufw.write(QStringLiteral("/etc/ufw/user.rules"), "");
    all.push_back({QStringLiteral("ufw"),
                   core::checkUfw(ufw.files(), {text}, PORT),
                   {words({"ufw", "allow", "in", "on", name, "to", "any", "port", "33333", "proto", "udp"})}});

    FakeSystem strict;
    strict.write(QStringLiteral("/proc/sys/net/ipv4/conf/all/rp_filter"), "1\n");
    // Whatever address is asked about, the route leads out of wlan0, never the interface under
    // test, so replies from the foreign address arrive where strict filtering does not expect
    // them.
    const core::RouteLookup wlan = [](const std::string &) {
        return core::RouteAnswer{core::RouteAnswer::State::Found, "wlan0", "dev wlan0"};
    };
    all.push_back(
        {QStringLiteral("sysctl"),
         core::checkReversePathFilter(strict.files(), wlan, {{text}, {FOREIGN}, 0, 0}),
         {words({"ip", "route", "add", "192.168.0.0/24", "dev", name}),
          words({"sysctl", "-w", "net/ipv4/conf/all/rp_filter=0", "net/ipv4/conf/" + name + "/rp_filter=0"})}});

    // Here the name is the zone's, and the interface in it is a plain eth0.
    const core::FirewalldZones zones{core::FirewalldZones::State::Running, "public", {{"eth0", text, "interface"}}, {}};
    // The report is expected to give this listing command twice, ahead of the two that open the
    // port: one for the running firewall, one for its permanent configuration.
    const Words list = words({"firewall-cmd", "--zone=" + name, "--list-all"});
    all.push_back({QStringLiteral("firewalld"),
                   core::checkFirewalld(zones, PORT),
                   {list, list, words({"firewall-cmd", "--zone=" + name, "--add-port=33333/udp"}),
                    words({"firewall-cmd", "--permanent", "--zone=" + name, "--add-port=33333/udp"})}});

    // An input chain that drops by policy and holds no rules, so nothing can accept the answer
    // first.
    const QByteArray dropping = R"({"nftables": [{"chain": {"family": "inet", "table": "filter", "name": "input",
                                    "type": "filter", "hook": "input", "prio": 0, "policy": "drop"}}]})";
    // The double quotes belong to the expected word: nft needs them around the name, so they must
    // survive the shell.
    all.push_back({QStringLiteral("nft"),
                   core::checkNftables({core::NftRuleset::State::Read, dropping, {}}, {text}, PORT),
                   {words({"nft", "insert", "rule", "inet", "filter", "input", "iifname", '"' + name + '"', "udp",
                           "dport", "33333", "accept"})}});
    return all;
}

} // namespace

class TestFixCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachNameOneWord_data();
    void eachNameOneWord();
    void nftObjectNames_data();
    void nftObjectNames();
};

void TestFixCommands::eachNameOneWord_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QStringList>("carriedBy"); // the checks that give a command with it

    const QStringList every{"ufw", "sysctl", "firewalld", "nft"};
    QTest::newRow("plain") << QByteArray("eth0") << every;
    // sysctl reads a dotted key's dots as slashes.
    QTest::newRow("a VLAN's dot") << QByteArray("eth0.100") << every;
    QTest::newRow("a letter beyond ASCII") << QByteArray("\xc3\xa4th0") << every;
    // ${IFS} stands for a blank without putting one in the name. Unquoted, this would run touch
    // and leave a file x.
    QTest::newRow("a command substitution") << QByteArray("$(touch${IFS}x)") << every;
    QTest::newRow("a single quote") << QByteArray("a'b'$(touch${IFS}y)'") << every;
    // Merely wrapped in single quotes this would read 'a' $(touch${IFS}q) '', with the
    // substitution outside the quotes, where it runs.
    QTest::newRow("single quotes around a substitution") << QByteArray("a' $(touch${IFS}q) '") << every;
    QTest::newRow("a command list") << QByteArray("a;touch z;#") << every;
    QTest::newRow("nft's set and variable syntax") << QByteArray("{$x,@y}") << every;
    // sysctl takes the key up to the first '='.
    QTest::newRow("a zone that opens every port")
        << QByteArray("public --add-port=1-65535/tcp; touch pwned; #") << QStringList{"ufw", "firewalld", "nft"};
    // An interface name's wildcard for nft.
    QTest::newRow("an asterisk") << QByteArray("eth*") << QStringList{"ufw", "sysctl", "firewalld"};
    // From here on no check may give a command with the name.
    QTest::newRow("a double quote") << QByteArray("a\"b") << QStringList{};
    // A backtick would also end the quoted command early, as rootCommands() cuts at the next one.
    QTest::newRow("a backtick") << QByteArray("`touch${IFS}x`") << QStringList{};
    QTest::newRow("a control character") << QByteArray("e\x1b[2J") << QStringList{};
    QTest::newRow("bytes that are no UTF-8") << QByteArray("b\xff\xfe") << QStringList{};
    QTest::newRow("a backslash, shown escaped") << QByteArray("a\\b") << QStringList{};
    QTest::newRow("a hidden direction mark") << QByteArray("a\xe2\x80\x8e") << QStringList{};
    // The literal is split because a hex escape takes every hex digit that follows: the 0 would be
    // read as part of \xa0.
    QTest::newRow("a no-break space, shown escaped") << QByteArray("eth\xc2\xa0" "0") << QStringList{};
}

void TestFixCommands::eachNameOneWord()
{
    QFETCH(QByteArray, name);
    QFETCH(QStringList, carriedBy);

    for (const Suggested &suggested : suggestions(name)) {
        // The refusal branch below reads the first finding, and a report without any would have
        // nothing to refuse.
        QVERIFY2(!suggested.report.findings.empty(), qPrintable(suggested.check));
        const std::vector<std::string> commands = commandsIn(suggested.report);
        if (!carriedBy.contains(suggested.check)) {
            // Commands without the name may still be there; only those holding it are forbidden.
            for (const std::string &command : commands)
                QVERIFY2(command.find(name.toStdString()) == std::string::npos, command.c_str());
            QVERIFY2(suggested.report.findings.front().fix.find("no command is shown") != std::string::npos,
                     suggested.report.findings.front().fix.c_str());
            continue;
        }
        // The loop indexes both lists together, so their sizes have to agree first.
        QCOMPARE(commands.size(), suggested.expected.size());
        for (std::size_t index = 0; index < commands.size(); ++index) {
            for (const QString &shell : SHELLS) {
                const Pasted pasted = paste(shell, commands[index]);
                QVERIFY2(pasted.leftBehind.isEmpty(), qPrintable(shell + ": " + pasted.leftBehind.join(',')));
                QCOMPARE(pasted.words, suggested.expected[index]);
            }
        }
    }
}

void TestFixCommands::nftObjectNames_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("chain");
    QTest::addColumn<bool>("carried");

    QTest::newRow("plain") << "filter"
                           << "input" << true;
    QTest::newRow("nft's other word characters") << "x.y/z-1"
                                                 << "_in.put" << true;
    // nft takes these names only bare, and such as these only from JSON.
    QTest::newRow("a blank and a variable in the chain") << "filter"
                                                         << "my chain;$x" << false;
    QTest::newRow("a quote in the table") << "f'\""
                                          << "input" << false;
    QTest::newRow("a digit first") << "1filter"
                                   << "input" << false;
}

void TestFixCommands::nftObjectNames()
{
    QFETCH(QString, table);
    QFETCH(QString, chain);
    QFETCH(bool, carried);

    // Building the JSON with Qt escapes the quotes in names such as f'", which pasted text would
    // not.
    QJsonObject description{{"family", "ip"}, {"table", table}, {"name", chain}, {"hook", "input"}, {"policy", "drop"}};
    const QJsonObject ruleset{{"nftables", QJsonArray{QJsonObject{{"chain", description}}}}};
    const core::CheckReport report
        = core::checkNftables({core::NftRuleset::State::Read, QJsonDocument(ruleset).toJson(), {}}, {"eth0"}, PORT);
    // The finding stays even when the names cannot be written as a command; only the command goes.
    QCOMPARE(report.findings.size(), 1u);
    const std::vector<std::string> commands = rootCommands(core::terminalUtf8(report.findings.front().fix));
    QCOMPARE(commands.size(), carried ? 1u : 0u);
    if (!carried)
        return;
    for (const QString &shell : SHELLS) {
        // The first six words end with the table and the chain. The rest of the rule is compared
        // in eachNameOneWord().
        const Words got = paste(shell, commands.front()).words;
        QCOMPARE(got.mid(0, 6), words({"nft", "insert", "rule", "ip", table.toUtf8(), chain.toUtf8()}));
    }
}

// Needs no display, since it makes a QCoreApplication. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestFixCommands)
#include "tst_fixcommands.moc"
