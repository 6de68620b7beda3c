// pellar-ctl's command line on its own: what each accepted line asks for,
// and why a refused one is refused. That a refused line sends nothing is
// tst_ctlarguments' business.

#include "ctl/CommandLine.h"

#include <QTest>

using namespace ctl;

namespace {

// Calls parseCommandLine directly, without starting the program or touching the network. The
// parser gives back an Invocation or a text to print, and throws UsageError for a line it refuses;
// the tests cover these three outcomes with tables of command lines. Words pass through
// arguments() and toStd() to reach the parser as UTF-8. An Invocation is turned into one line of
// text by describe(), so a row states all it expects in a single string, while refusals are
// matched by a part of their message.
QStringList arguments(std::initializer_list<const char *> words)
{
    QStringList list;
    for (const char *word : words)
        list << QString::fromUtf8(word);
    return list;
}

// toStdString gives UTF-8, so a ü reaches the parser as two bytes, the way a UTF-8 terminal would
// pass it.
std::vector<std::string> toStd(const QStringList &list)
{
    std::vector<std::string> words;
    for (const QString &word : list)
        words.push_back(word.toStdString());
    return words;
}

// An invocation as text, so that a table row can say what it expects.
QString describe(const Invocation &invocation)
{
    // Indexed by the value of the enumerator, so the order here must be that of Command, and that
    // of Format in the next array. A new enumerator needs its entry, or the index runs past the
    // end.
    const char *commands[] = {"discover", "get", "set", "watch", "doctor", "inventory", "apply"};
    const char *formats[] = {"people", "json", "csv"};
    // Command, format and wait are present in every description, the wait in milliseconds: "0.25"
    // on the line gives wait=250. What follows appears only when the line asked for it or the
    // command uses it.
    QStringList parts{QString::fromLatin1(commands[int(invocation.command)]),
                      QString::fromLatin1(formats[int(invocation.format)]),
                      QStringLiteral("wait=%1").arg(invocation.wait.count())};
    if (!invocation.address.empty())
        parts << QString::fromStdString(invocation.address);
    // Settle time and plan file are shown for apply alone, so the rows of other commands need not
    // name them.
    if (invocation.command == Command::Apply) {
        parts << QString::fromStdString(invocation.planFile)
              << QStringLiteral("settle=%1").arg(invocation.settle.count());
        if (invocation.dryRun)
            parts << QStringLiteral("dry-run");
        if (invocation.resultsFile)
            parts << QStringLiteral("results=") + QString::fromStdString(*invocation.resultsFile);
    }
    const SettingChanges &changes = invocation.changes;
    // An optional without a value adds nothing. The text thus tells a setting left alone from one
    // switched off, which reads "ntp=off".
    const auto flag = [&](const char *name, const std::optional<bool> &value) {
        if (value)
            parts << QStringLiteral("%1=%2").arg(QLatin1String(name), *value ? "on" : "off");
    };
    const auto address = [&](const char *name, const std::optional<core::Octets> &value) {
        if (value)
            parts << QStringLiteral("%1=%2").arg(QLatin1String(name), QString::fromStdString(core::dottedText(*value)));
    };
    flag("dhcp", changes.dhcp);
    flag("ntp", changes.ntp);
    // Shown as the hexadecimal of its bytes, so that the encoding can be checked: ü must be the
    // single Latin-1 byte fc and not the UTF-8 pair c3bc. An empty name gives "hostname=", which
    // differs from no name given at all.
    if (changes.hostName)
        parts << QStringLiteral("hostname=")
                     + QString::fromLatin1(QByteArray::fromStdString(*changes.hostName).toHex());
    address("ip", changes.ip);
    address("netmask", changes.netmask);
    address("gateway", changes.gateway);
    address("ntp-server", changes.ntpServer);
    // Reading back is the default, so only its absence is mentioned.
    if (!invocation.verify)
        parts << QStringLiteral("no-verify");
    // The parts stand in this function's order, not in that of the command line, so rows that give
    // options in another order still expect the same text.
    return parts.join(u' ');
}

} // namespace

// Each slot ending in _data fills the table for the slot named like it, which QTest runs once per
// row. The parser is called afresh in each, so the rows do not depend on one another.
class TestCtlCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void otherProgramsReading_data();
    void otherProgramsReading();
    void unitAddress_data();
    void unitAddress();
    void helpAndVersion_data();
    void helpAndVersion();
};

// The second column is written in the form describe() gives. An option the line leaves out shows
// its default, such as the wait of 1000 milliseconds.
void TestCtlCommandLine::accepted_data()
{
    QTest::addColumn<QStringList>("line");
    QTest::addColumn<QString>("expected");

    QTest::newRow("discover") << arguments({"discover"}) << "discover people wait=1000";
    QTest::newRow("discover, a fraction of a second as JSON")
        << arguments({"discover", "--wait", "0.25", "--json"}) << "discover json wait=250";
    QTest::newRow("discover --wait=2 --csv")
        << arguments({"discover", "--wait=2", "--csv"}) << "discover csv wait=2000";
    // Zero is a valid wait; the refused table has the negative one.
    QTest::newRow("discover --wait 0") << arguments({"discover", "--wait", "0"}) << "discover people wait=0";
    QTest::newRow("inventory as CSV after half a second")
        << arguments({"inventory", "--wait", "0.5", "--csv"}) << "inventory csv wait=500";
    QTest::newRow("get a dotted address") << arguments({"get", "10.0.1.5"}) << "get people wait=1000 10.0.1.5";
    // --timeout fills the same field as --wait does for discover, hence wait=3000 for 3 seconds.
    // Options may come before the ADDRESS.
    QTest::newRow("get a host name, options first")
        << arguments({"get", "--timeout", "3", "--json", "unit-7.example"}) << "get json wait=3000 unit-7.example";
    QTest::newRow("set one value") << arguments({"set", "10.0.1.5", "--ntp", "off"})
                                   << "set people wait=1000 10.0.1.5 ntp=off";
    // Mixes "--dhcp=on" with "--ntp on" to show that both ways of giving a value work in one line.
    // The name camera-12 reads 63616d6572612d3132, two digits for each of its nine characters.
    QTest::newRow("set every value")
        << arguments({"set", "10.0.1.5", "--dhcp=on", "--ntp", "on", "--hostname", "camera-12", "--ip", "10.0.1.6",
                      "--netmask", "255.255.255.0", "--gateway", "10.0.1.254", "--ntp-server", "10.0.1.1",
                      "--no-verify", "--timeout", "0.5", "--json"})
        << "set json wait=500 10.0.1.5 dhcp=on ntp=on hostname=63616d6572612d3132 ip=10.0.1.6 "
           "netmask=255.255.255.0 gateway=10.0.1.254 ntp-server=10.0.1.1 no-verify";
    // Five characters that arrive as seven UTF-8 bytes and are kept as five Latin-1 bytes: 47 72
    // fc df 65.
    QTest::newRow("set a Latin-1 host name typed in UTF-8")
        << arguments({"set", "10.0.1.5", "--hostname", "Grüße"}) << "set people wait=1000 10.0.1.5 hostname=4772fcdf65";
    // The longest name accepted; the refused table has the one of 13 characters.
    QTest::newRow("set a host name of 12 characters")
        << arguments({"set", "10.0.1.5", "--hostname", "ABCDEFGHIJKL"})
        << "set people wait=1000 10.0.1.5 hostname=4142434445464748494a4b4c";
    QTest::newRow("set an empty host name")
        << arguments({"set", "10.0.1.5", "--hostname", ""}) << "set people wait=1000 10.0.1.5 hostname=";
    QTest::newRow("set a host name with a no-break space and y with diaeresis")
        << arguments({"set", "10.0.1.5", "--hostname", "cam\u00A07\u00FF"})
        << "set people wait=1000 10.0.1.5 hostname=63616da037ff";
    QTest::newRow("set addresses of zeros and 255s")
        << arguments({"set", "10.0.1.5", "--ip", "0.0.0.0", "--netmask", "255.255.255.0"})
        << "set people wait=1000 10.0.1.5 ip=0.0.0.0 netmask=255.255.255.0";
    // After "--" a word is taken as an operand whatever it begins with. The last apply row depends
    // on this for its plan called -plan.csv.
    QTest::newRow("an ADDRESS after --") << arguments({"get", "--", "unit7"}) << "get people wait=1000 unit7";
    QTest::newRow("watch as JSON") << arguments({"watch", "--json"}) << "watch json wait=1000";
    QTest::newRow("doctor") << arguments({"doctor"}) << "doctor people wait=1000";
    // The settle time is 3000 milliseconds unless given, and the wait has the same default as for
    // the other commands.
    QTest::newRow("apply") << arguments({"apply", "units.csv"}) << "apply people wait=1000 units.csv settle=3000";
    QTest::newRow("apply with every option, PLAN last")
        << arguments({"apply", "--dry-run", "--wait=0.5", "--settle", "10", "--json", "--results", "out.csv", "--",
                      "-plan.csv"})
        << "apply json wait=500 -plan.csv settle=10000 dry-run results=out.csv";
}

// get_if gives null when the parser returned a text, such as the help, so the check comes before
// the pointer is used. The pointer leads into result, which has to live as long as it does.
void TestCtlCommandLine::accepted()
{
    QFETCH(QStringList, line);
    QFETCH(QString, expected);
    const CommandLineResult result = parseCommandLine(toStd(line));
    const Invocation *invocation = std::get_if<Invocation>(&result);
    QVERIFY(invocation);
    QCOMPARE(describe(*invocation), expected);
}

// The complaint is a part of the message, chosen to show which rule refused the line. Where a line
// could break two rules, the text also fixes which one is reported.
void TestCtlCommandLine::refused_data()
{
    QTest::addColumn<QStringList>("line");
    QTest::addColumn<QString>("complaint");

    QTest::newRow("nothing") << QStringList{} << "no command given";
    QTest::newRow("unknown command") << arguments({"find"}) << "no command \"find\"";
    QTest::newRow("an option before the command") << arguments({"--json", "discover"}) << "the command comes first";
    QTest::newRow("get without ADDRESS") << arguments({"get"}) << "wants the ADDRESS";
    QTest::newRow("get two addresses") << arguments({"get", "10.0.0.1", "10.0.0.2"}) << "takes one ADDRESS";
    QTest::newRow("octet above 255") << arguments({"get", "300.1.1.1"}) << "\"300.1.1.1\" is no IPv4 address";
    // The message gives the resolver's reading: the last of three parts fills two octets, so the 2
    // becomes 0.2 and the whole 10.1.0.2.
    QTest::newRow("three octets") << arguments({"get", "10.1.2"}) << "\"10.1.2\" is no dotted IPv4 address, though the resolver would read it as 10.1.0.2";
    QTest::newRow("five octets") << arguments({"get", "1.2.3.4.5"}) << "is no IPv4 address";
    QTest::newRow("a point at the end") << arguments({"get", "1.2.3.4."}) << "is no IPv4 address";
    QTest::newRow("a blank in the address") << arguments({"get", "10.0.0.1 "}) << "has blanks around it";
    QTest::newRow("no host name") << arguments({"get", "unit 7"}) << "neither a dotted IPv4 address nor";
    QTest::newRow("discover takes no ADDRESS") << arguments({"discover", "10.0.0.1"}) << "discover takes no ADDRESS";
    QTest::newRow("discover takes no --timeout") << arguments({"discover", "--timeout", "1"}) << "takes no --timeout";
    QTest::newRow("inventory takes no ADDRESS") << arguments({"inventory", "10.0.0.1"}) << "inventory takes no ADDRESS";
    QTest::newRow("inventory takes no --timeout")
        << arguments({"inventory", "--timeout", "1"}) << "inventory takes no --timeout";
    QTest::newRow("inventory: --json and --csv") << arguments({"inventory", "--csv", "--json"}) << "exclude each other";
    QTest::newRow("watch takes no --csv") << arguments({"watch", "--csv"}) << "watch takes no --csv";
    QTest::newRow("doctor takes no --csv") << arguments({"doctor", "--csv"}) << "doctor takes no --csv";
    QTest::newRow("--json and --csv") << arguments({"discover", "--json", "--csv"}) << "exclude each other";
    // The -1 is taken as the value of --wait, not as an option of its own, and then refused as a
    // number of seconds.
    QTest::newRow("negative wait") << arguments({"discover", "--wait", "-1"}) << "--wait wants a number of seconds";
    QTest::newRow("wait not a number") << arguments({"discover", "--wait", "soon"}) << "--wait wants";
    QTest::newRow("wait beyond a day") << arguments({"discover", "--wait", "1e9"}) << "--wait wants";
    // No word follows the option, which is reported as a missing value rather than as a bad one.
    QTest::newRow("wait without value") << arguments({"discover", "--wait"}) << "--wait wants a value";
    // Many number parsers accept "nan", and comparisons with it are false, so a plain range check
    // could let it pass.
    QTest::newRow("timeout nan") << arguments({"get", "10.0.0.1", "--timeout", "nan"}) << "--timeout wants";
    QTest::newRow("unknown option") << arguments({"discover", "--colour"}) << "unknown option --colour";
    QTest::newRow("a flag with a value") << arguments({"set", "10.0.0.1", "--ntp", "on", "--no-verify=yes"})
                                         << "--no-verify takes no value";
    QTest::newRow("set without a change") << arguments({"set", "10.0.0.1"}) << "at least one value";
    // --no-verify says how to set, not what, so it does not count as a change.
    QTest::newRow("set --no-verify alone") << arguments({"set", "10.0.0.1", "--no-verify"}) << "at least one value";
    QTest::newRow("DHCP yes") << arguments({"set", "10.0.0.1", "--dhcp", "yes"}) << "--dhcp wants on or off";
    // The values are matched in lower case alone.
    QTest::newRow("NTP ON") << arguments({"set", "10.0.0.1", "--ntp", "ON"}) << "--ntp wants on or off";
    QTest::newRow("IP of three octets") << arguments({"set", "10.0.0.1", "--ip", "10.0.7"})
                                        << "--ip wants a dotted IPv4 address";
    QTest::newRow("netmask above 255") << arguments({"set", "10.0.0.1", "--netmask", "255.255.256.0"})
                                       << "--netmask wants a dotted";
    QTest::newRow("gateway as a name") << arguments({"set", "10.0.0.1", "--gateway", "router"})
                                       << "--gateway wants a dotted";
    // The equals sign gives a value that is empty, and it fails as an address instead of being
    // reported as missing.
    QTest::newRow("empty NTP server") << arguments({"set", "10.0.0.1", "--ntp-server="})
                                      << "--ntp-server wants a dotted";
    // A leading zero means octal to other programs, so 010 would be 8 there and 10 to a reader.
    // The value is refused rather than settled one way.
    QTest::newRow("IP with a leading zero, octal elsewhere")
        << arguments({"set", "10.0.0.1", "--ip", "010.0.0.1"}) << "not \"010.0.0.1\", which other programs read as 8.0.0.1";
    // Refused although the octal reading gives the same address: the rule goes by how the value is
    // written.
    QTest::newRow("netmask with 000") << arguments({"set", "10.0.0.1", "--netmask", "255.255.255.000"})
                                      << "read as 255.255.255.0";
    QTest::newRow("gateway in hexadecimal") << arguments({"set", "10.0.0.1", "--gateway", "0x7f.1"})
                                            << "--gateway wants a dotted IPv4 address such as 192.168.1.20, not "
                                               "\"0x7f.1\", which other programs read as 127.0.0.1";
    QTest::newRow("NTP server with a blank") << arguments({"set", "10.0.0.1", "--ntp-server", " 10.0.0.2"})
                                             << "--ntp-server wants a dotted IPv4 address such as 192.168.1.20, not "
                                                "\" 10.0.0.2\"";
    // Characters are counted from 1: cam-7 takes five, so the carriage return is the sixth. It is
    // shown as \x0d because printed raw it would move the cursor.
    QTest::newRow("host name with a CR from a CRLF file")
        << arguments({"set", "10.0.0.1", "--hostname", "cam-7\r"})
        << "--hostname takes no control characters, and \"cam-7\\x0d\" has U+000D at character 6";
    QTest::newRow("host name with a tab") << arguments({"set", "10.0.0.1", "--hostname", "a\tb"}) << "U+0009 at character 2";
    QTest::newRow("host name with an escape") << arguments({"set", "10.0.0.1", "--hostname", "\x1B[2Jx"})
                                              << "U+001B at character 1";
    QTest::newRow("host name with DEL") << arguments({"set", "10.0.0.1", "--hostname", "cam\x7F"}) << "U+007F";
    // U+0085 fits in a Latin-1 byte, so the check for Latin-1 would let it through. The control
    // characters from U+0080 up have to be refused by themselves.
    QTest::newRow("host name with a C1 control")
        << arguments({"set", "10.0.0.1", "--hostname", "cam\u0085"}) << "U+0085 at character 4";
    // Breaks two rules at once, being 13 characters long and ending in a line break. The control
    // character is the one reported, since a complaint about length would puzzle someone who sees
    // 12.
    QTest::newRow("host name of 12 and a line break")
        << arguments({"set", "10.0.0.1", "--hostname", "ABCDEFGHIJKL\n"}) << "U+000A at character 13";
    QTest::newRow("host name of 13") << arguments({"set", "10.0.0.1", "--hostname", "ABCDEFGHIJKLM"})
                                     << "at most 12 characters";
    // Ł and ź have no place in Latin-1, the encoding a host name is kept in, so there is no byte
    // for them.
    QTest::newRow("host name beyond Latin-1")
        << arguments({"set", "10.0.0.1", "--hostname", "Łódź"}) << "only characters of Latin-1";
    // What made the value refused shows in the complaint.
    QTest::newRow("host name with a zero-width space")
        << arguments({"set", "10.0.0.1", "--hostname", "cam\u200b7"})
        << "--hostname takes only characters of Latin-1 (ISO 8859-1), which \"cam\\u200b7\" goes beyond";
    QTest::newRow("an ADDRESS with a no-break space")
        << arguments({"get", "10.0.0.1\u00a0"})
        << "\"10.0.0.1\\u00a0\" is neither a dotted IPv4 address nor a host name";
    // What the user typed is quoted with its escape character written out. Printed raw, it would
    // start a terminal sequence instead of showing what was wrong.
    QTest::newRow("a command with an escape") << arguments({"find\x1B[2J"}) << "no command \"find\\x1b[2J\"";
    QTest::newRow("an option with an escape") << arguments({"discover", "--\x1B]0;x"})
                                              << "unknown option --\\x1b]0;x";
    QTest::newRow("a second ADDRESS with a word joiner")
        << arguments({"get", "10.0.0.1", "\u206010.0.0.2"})
        << "yet \"10.0.0.1\" and \"\\u206010.0.0.2\" were given";
    QTest::newRow("apply without PLAN") << arguments({"apply", "--dry-run"}) << "apply wants a PLAN file";
    QTest::newRow("apply two plans") << arguments({"apply", "a.csv", "b.csv"}) << "apply takes one PLAN";
    QTest::newRow("apply takes no --csv") << arguments({"apply", "a.csv", "--csv"}) << "apply takes no --csv";
    QTest::newRow("apply --results without FILE")
        << arguments({"apply", "a.csv", "--results="}) << "--results wants a FILE";
    // A day has 86400 seconds, and this is one more.
    QTest::newRow("apply --settle beyond a day")
        << arguments({"apply", "a.csv", "--settle", "86401"}) << "--settle wants";
    QTest::newRow("get takes no --dry-run") << arguments({"get", "10.0.0.1", "--dry-run"}) << "get takes no --dry-run";
    // A repeated option is refused, so neither of the two addresses silently wins.
    QTest::newRow("an option twice") << arguments({"set", "10.0.0.1", "--ip", "10.0.0.2", "--ip", "10.0.0.3"})
                                     << "--ip is given twice";
}

// QFAIL marks the test as failed and returns, so a line that is accepted cannot pass for a refused
// one. Another kind of exception is not caught here.
void TestCtlCommandLine::refused()
{
    QFETCH(QStringList, line);
    QFETCH(QString, complaint);
    try {
        parseCommandLine(toStd(line));
        QFAIL("accepted");
    } catch (const UsageError &error) {
        QVERIFY2(QString::fromUtf8(error.what()).contains(complaint), error.what());
    }
}

// A refused address names what other programs (inet_aton, Windows'
// inet_addr) would make of it, by their rules: one to four parts, each but
// the last one octet, the last filling what is left; hexadecimal after 0x,
// octal after a leading 0; anything else after the digits is no number.
void TestCtlCommandLine::otherProgramsReading_data()
{
    // The value is given to --gateway, which accepts strict dotted decimal alone, so each row is
    // refused and only the reading named in the message differs.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("readAs"); // empty: no number to them

    // 2130706433 is 7F000001 in hexadecimal, which split into octets is 127.0.0.1.
    QTest::newRow("one part, all four octets") << "2130706433" << "127.0.0.1";
    QTest::newRow("one part, the largest") << "4294967295" << "255.255.255.255";
    // One more than the largest 32-bit number. It must be reported as no number, not wrapped round
    // to 0.0.0.0.
    QTest::newRow("one part, past 32 bits") << "4294967296" << "";
    // 65537 is 1 × 65536 + 1, so over the three remaining octets it reads 1.0.1.
    QTest::newRow("two parts, the last 24 bits") << "10.65537" << "10.1.0.1";
    // 16777216 is 2 to the power of 24, the first value that three octets cannot hold.
    QTest::newRow("two parts, the last past 24 bits") << "10.16777216" << "";
    // 258 is 1 × 256 + 2, so the last two octets are 1.2.
    QTest::newRow("three parts, the last 16 bits") << "10.1.258" << "10.1.1.2";
    QTest::newRow("a leading part past an octet") << "256.1" << "";
    QTest::newRow("hexadecimal in capitals") << "0X7F.0.0.1" << "127.0.0.1";
    // The prefix alone is no number, unlike a plain 0.
    QTest::newRow("0x without a digit") << "0x.1" << "";
    // Octal 377 is 255, the largest value an octet holds.
    QTest::newRow("octal") << "0377.0.0.1" << "255.0.0.1";
    QTest::newRow("an 8 in an octal part") << "08.0.0.1" << "";
    QTest::newRow("a letter after the digits") << "1.2.3.4a" << "";
    QTest::newRow("five parts") << "1.2.3.4.5" << "";
    QTest::newRow("a sign") << "+1.2.3.4" << "";
    QTest::newRow("an empty part") << "1..2" << "";
}

// Checks both directions: a value other programs can read must have its reading named, and one
// they cannot must not have the clause at all.
void TestCtlCommandLine::otherProgramsReading()
{
    QFETCH(QString, value);
    QFETCH(QString, readAs);
    try {
        // The value is added to the list as it is, so blanks, signs and letters reach the parser
        // unchanged.
        parseCommandLine(toStd(arguments({"set", "10.0.0.1", "--gateway"}) << value));
        QFAIL("accepted");
    } catch (const UsageError &error) {
        const QString complaint = QString::fromUtf8(error.what());
        QVERIFY2(complaint.startsWith(QStringLiteral("--gateway wants a dotted IPv4 address")), error.what());
        if (readAs.isEmpty())
            QVERIFY2(!complaint.contains(QStringLiteral("which other programs read as")), error.what());
        else
            QVERIFY2(complaint.endsWith(QStringLiteral(", which other programs read as ") + readAs), error.what());
    }
}

// Both commands that take an ADDRESS check it alike: strict dotted decimal
// or a host name; a number the resolver reads its own way is refused before
// any lookup.
void TestCtlCommandLine::unitAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("complaint"); // empty: taken as given

    QTest::newRow("dotted") << "10.0.1.5" << QString();
    QTest::newRow("all zeros") << "0.0.0.0" << QString();
    QTest::newRow("broadcast") << "255.255.255.255" << QString();
    QTest::newRow("a host name") << "unit-7.example" << QString();
    // A leading digit does not make a word a number: this one and the next have a label that
    // cannot be read as a number, so they are kept as names for the resolver.
    QTest::newRow("a host name that starts with a digit") << "1unit.local" << QString();
    QTest::newRow("a host name that starts as hexadecimal") << "0x7f.local" << QString();
    // The last of two parts fills three octets, so 1 becomes 0.0.1. Taken for a host name, the
    // word would lead to this machine.
    QTest::newRow("two parts") << "127.1" << "the resolver would read it as 127.0.0.1";
    QTest::newRow("hexadecimal parts") << "0x7f.1" << "the resolver would read it as 127.0.0.1";
    QTest::newRow("one hexadecimal number") << "0x7f000001" << "the resolver would read it as 127.0.0.1";
    QTest::newRow("one decimal number") << "2130706433" << "the resolver would read it as 127.0.0.1";
    // Octal 177 is 64 + 56 + 7, which is 127.
    QTest::newRow("octal of four digits") << "0177.0.0.1" << "the resolver would read it as 127.0.0.1";
    QTest::newRow("a leading zero, octal to the resolver") << "010.0.0.1" << "the resolver would read it as 8.0.0.1";
    QTest::newRow("a leading zero at the end") << "10.0.0.01" << "the resolver would read it as 10.0.0.1";
    QTest::newRow("an octet above 255") << "300.1.1.1" << "is no IPv4 address";
    QTest::newRow("a blank before") << " 10.0.0.1" << "has blanks around it";
    // The line break is the last character and is shown as \x0a, so the user can see why a name
    // that looks right is refused.
    QTest::newRow("a line break after") << "unit7\n" << "\"unit7\\x0a\" has blanks around it";
    QTest::newRow("a tab before a host name") << "\tunit7" << "has blanks around it";
    QTest::newRow("a blank inside after a number") << "127.0.0.1 x" << "neither a dotted IPv4 address nor";
    QTest::newRow("empty") << "" << "is no IPv4 address";
}

void TestCtlCommandLine::unitAddress()
{
    QFETCH(QString, address);
    QFETCH(QString, complaint);
    // The set line carries --ntp on because set without a change is refused, which would hide the
    // outcome for the address.
    for (const QStringList &line : {QStringList{"get", address}, QStringList{"set", address, "--ntp", "on"}}) {
        try {
            const CommandLineResult result = parseCommandLine(toStd(line));
            // Reached only when the parser did not throw, so a row that expects a complaint fails
            // here. For the others the address must come back exactly as typed, without being
            // looked up or rewritten.
            QVERIFY2(complaint.isEmpty(), qPrintable(line.first() + " accepted it"));
            QCOMPARE(QString::fromStdString(std::get<Invocation>(result).address), address);
        } catch (const UsageError &error) {
            // The check for an empty complaint is needed because every text contains the empty
            // one, and a refusal of a good address would otherwise pass.
            QVERIFY2(!complaint.isEmpty() && QString::fromUtf8(error.what()).contains(complaint), error.what());
        }
    }
}

void TestCtlCommandLine::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("line");
    QTest::addColumn<QString>("start");

    QTest::newRow("--help") << arguments({"--help"}) << "Usage: pellar-ctl COMMAND";
    QTest::newRow("-h after a command") << arguments({"set", "-h"}) << "Usage: pellar-ctl COMMAND";
    // The address would be refused on its own, so help has to be looked for before the rest of the
    // line is judged.
    QTest::newRow("help wins over a bad line") << arguments({"get", "300.1.1.1", "--help"}) << "Usage: pellar-ctl";
    // PELLAR_VERSION must be a string literal for the compiler to join it with its neighbours. The
    // line break after it shows that nothing follows the version on that line.
    QTest::newRow("--version") << arguments({"--version"}) << "pellar-ctl " PELLAR_VERSION "\n";
}

// Help and version come back as a text instead of an Invocation; the parser does not print or exit
// by itself, which is what lets a test look at them. Only the start is compared, so the rest of
// the help can change freely.
void TestCtlCommandLine::helpAndVersion()
{
    QFETCH(QStringList, line);
    QFETCH(QString, start);
    const CommandLineResult result = parseCommandLine(toStd(line));
    const std::string *text = std::get_if<std::string>(&result);
    QVERIFY(text);
    QVERIFY2(QString::fromStdString(*text).startsWith(start), text->c_str());
}

// No graphical application is created, so the tests run without a display. The .moc file belongs
// to the Q_OBJECT class defined above.
QTEST_GUILESS_MAIN(TestCtlCommandLine)
#include "tst_ctlcommandline.moc"
