// The unit simulator seen from outside: started as a child process, spoken to
// over loopback as the program speaks to units.

#include "ProgramSide.h"
#include "UnitSimProcess.h"

#include "core/message/UnitMessage.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <signal.h>

using namespace simtest;

namespace {

// QByteArray::fromHex skips every character that is not a hex digit, so the spaces only make the
// messages easier to read: "7B C8 7D" becomes three bytes.
QByteArray bytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// The name follows the three leading bytes as it is, with no closing 00. The host name message
// differs here: its text does end with 00.
QByteArray discoveryAnswer(const QByteArray &name)
{
    return bytes("7B C8 7D") + name;
}

// The seven setting messages as the program sends them, with values that
// differ from every start value.
const QList<QByteArray> SETTINGS = {
    bytes("7B 01 7D 01"),                 // DHCP on
    bytes("7B 02 7D 00"),                 // NTP off
    bytes("7B 03 7D") + "newname" + '\0', // host name
    bytes("7B 0A 7D C0 A8 01 01"),        // gateway 192.168.1.1
    bytes("7B 0B 7D FF FF FF 00"),        // netmask 255.255.255.0
    bytes("7B 0C 7D C0 A8 01 14"),        // IP 192.168.1.20
    bytes("7B 0E 7D C0 A8 01 02"),        // NTP server 192.168.1.2
};

// Builds the state file entries of one unit, as "unit2.ip" and the like. It holds for units at
// their default addresses, where unit 2 sits at 127.0.0.3. The changed values repeat what SETTINGS
// carries, so the two must be edited together. The "address" entry is the same either way: a new
// IP setting alters what the unit reports as its IP, not where it answers.
QHash<QString, QString> expectedUnitState(int unit, bool changed)
{
    const QString prefix = QStringLiteral("unit%1.").arg(unit);
    const QString own = QStringLiteral("127.0.0.%1").arg(unit + 1);
    QHash<QString, QString> state{
        {prefix + "address", own},
        {prefix + "dhcp", changed ? "on" : "off"},
        {prefix + "ntp", changed ? "off" : "on"},
        {prefix + "hostname", changed ? QStringLiteral("newname") : QStringLiteral("unit%1").arg(unit)},
        {prefix + "ip", changed ? QStringLiteral("192.168.1.20") : own},
        {prefix + "netmask", changed ? "255.255.255.0" : "255.0.0.0"},
        {prefix + "gateway", changed ? "192.168.1.1" : "127.0.0.1"},
        {prefix + "ntp_server", changed ? "192.168.1.2" : "127.0.0.1"},
    };
    return state;
}

QStringList describe(const QList<UnitAnswer> &answers)
{
    QStringList texts;
    for (const UnitAnswer &answer : answers)
        texts << answer.from.toString() + QLatin1Char(':') + QString::number(answer.fromPort) + QLatin1Char(' ')
                     + QString::fromLatin1(answer.bytes.toHex(' ').toUpper());
    // Sorted so that the order in which answers arrive does not matter. The list to compare with
    // must be in the same text order, either written that way or sorted by the test.
    texts.sort();
    return texts;
}

// The address that an address message carries, as a number in host order.
quint32 carriedAddress(const QByteArray &message)
{
    quint32 address = 0;
    // The four address bytes follow the three leading ones, highest first: 7F 00 00 32 becomes
    // 0x7F000032, which is 127.0.0.50. Without the cast to quint8, a byte such as C0 could count
    // as negative where char is signed and overwrite the higher bits. The message must have at
    // least seven bytes.
    for (int index = 3; index < 7; ++index)
        address = address << 8 | quint8(message[index]);
    return address;
}

// Gives the same form as describe, so the two must change together. The port is fixed at 33334,
// which makes every comparison also check that the unit answered from that port.
QString answerText(const QString &address, const QByteArray &data)
{
    return address + QStringLiteral(":33334 ") + QString::fromLatin1(data.toHex(' ').toUpper());
}

} // namespace

// The tests that talk to units share one pattern: start a simulator, send messages from a
// ProgramSide, wait for a barrier so that the messages have been handled, then compare the answers
// or the state. A new simulator is started for each data row, so the expected values can count on
// the units' start values.
class TestUnitSim final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before the other tests and runs none of them if it fails, so a missing
    // simulator shows up as one clear message instead of a failure in every row.
    void initTestCase();
    void discovery_data();
    void discovery();
    void queries_data();
    void queries();
    void silentUnit_data();
    void silentUnit();
    void settingsGoToTheAddressedUnit_data();
    void settingsGoToTheAddressedUnit();
    void settingsIgnored();
    void unicastReachesOneOfASharedAddress_data();
    void unicastReachesOneOfASharedAddress();
    void broadcastSettingRules_data();
    void broadcastSettingRules();
    void unansweredItem_data();
    void unansweredItem();
    void movesToItsNewAddress_data();
    void movesToItsNewAddress();
    void ignoredMessages_data();
    void ignoredMessages();
    void answersByBroadcast_data();
    void answersByBroadcast();
    void ignoresTestLanSendersWithoutTheOption_data();
    void ignoresTestLanSendersWithoutTheOption();
    void refusesBadCommandLines_data();
    void refusesBadCommandLines();
    void helpNamesEveryOption();
    void namesKeepTheirBytes();
    void endsCleanly_data();
    void endsCleanly();
};

void TestUnitSim::initTestCase()
{
    QVERIFY2(QFileInfo::exists(unitSimPath()), qPrintable(unitSimPath() + " is missing; is PELLAR_BUILD_DIR set?"));
}

void TestUnitSim::discovery_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The text up to the first space is the address and the rest is the name. The list must not be
    // empty, because the test takes its barrier unit from the first entry.
    QTest::addColumn<QStringList>("expected"); // "address name" per answering unit

    QTest::newRow("three units with default names")
        << QStringList{"--units", "3"} << QStringList{"127.0.0.2 UNIT-1", "127.0.0.3 UNIT-2", "127.0.0.4 UNIT-3"};
    QTest::newRow("names given") << QStringList{"--names", "alpha,beta,gamma"}
                                 << QStringList{"127.0.0.2 alpha", "127.0.0.3 beta", "127.0.0.4 gamma"};
    QTest::newRow("fewer names than units") << QStringList{"--units", "3", "--names", "A"}
                                            << QStringList{"127.0.0.2 A", "127.0.0.3 UNIT-2", "127.0.0.4 UNIT-3"};
    QTest::newRow("chosen first address") << QStringList{"--units", "2", "--first-address", "127.0.0.10"}
                                          << QStringList{"127.0.0.10 UNIT-1", "127.0.0.11 UNIT-2"};
    QTest::newRow("name longer than the program reads")
        << QStringList{"--names", "ABCDEFGHIJKLMNOP"} << QStringList{"127.0.0.2 ABCDEFGHIJKLMNOP"};
    QTest::newRow("two units at one address: both answer")
        << QStringList{"--units", "3", "--at", "3:127.0.0.2"}
        << QStringList{"127.0.0.2 UNIT-1", "127.0.0.2 UNIT-3", "127.0.0.3 UNIT-2"};
}

void TestUnitSim::discovery()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    UnitSimProcess sim;
    QVERIFY(sim.start(arguments));
    ProgramSide program;

    program.send(BROADCAST, bytes("7B C8 7D"));
    const auto answers = program.answersUntilBarrier(expected.first().section(' ', 0, 0));
    QVERIFY(answers);

    QStringList wanted;
    for (const QString &unit : expected)
        wanted << answerText(unit.section(' ', 0, 0), discoveryAnswer(unit.section(' ', 1).toLatin1()));
    wanted.sort();
    QCOMPARE(describe(*answers), wanted);
}

void TestUnitSim::queries_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("DHCP") << "127.0.0.2" << bytes("7B 65 7D") << bytes("7B 01 7D 00");
    QTest::newRow("NTP") << "127.0.0.2" << bytes("7B 66 7D") << bytes("7B 02 7D 01");
    QTest::newRow("host name, ended by 00") << "127.0.0.2" << bytes("7B 67 7D") << bytes("7B 03 7D 75 6E 69 74 31 00");
    QTest::newRow("gateway") << "127.0.0.2" << bytes("7B 6E 7D") << bytes("7B 0A 7D 7F 00 00 01");
    QTest::newRow("netmask") << "127.0.0.2" << bytes("7B 6F 7D") << bytes("7B 0B 7D FF 00 00 00");
    QTest::newRow("IP") << "127.0.0.2" << bytes("7B 70 7D") << bytes("7B 0C 7D 7F 00 00 02");
    QTest::newRow("MAC") << "127.0.0.2" << bytes("7B 71 7D") << bytes("7B 0D 7D 02 00 7F 00 00 02");
    QTest::newRow("NTP server") << "127.0.0.2" << bytes("7B 72 7D") << bytes("7B 0E 7D 7F 00 00 01");
    QTest::newRow("second unit: its host name")
        << "127.0.0.3" << bytes("7B 67 7D") << bytes("7B 03 7D 75 6E 69 74 32 00");
    QTest::newRow("second unit: its IP") << "127.0.0.3" << bytes("7B 70 7D") << bytes("7B 0C 7D 7F 00 00 03");
    QTest::newRow("second unit: its MAC") << "127.0.0.3" << bytes("7B 71 7D") << bytes("7B 0D 7D 02 00 7F 00 00 03");
    // The query ends in 00 instead of 7D and still gets the normal DHCP answer.
    QTest::newRow("byte 2 not examined") << "127.0.0.2" << bytes("7B 65 00") << bytes("7B 01 7D 00");
}

void TestUnitSim::queries()
{
    QFETCH(QString, unit);
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, answer);
    UnitSimProcess sim;
    QVERIFY(sim.start({"--units", "2"}));
    ProgramSide program;

    program.send(unit, query);
    const auto answers = program.answersUntilBarrier(QStringLiteral("127.0.0.2"));
    QVERIFY(answers);
    // The whole list is compared, so a second answer, or one from the unit that was not asked,
    // fails the test as well as a wrong one.
    QCOMPARE(describe(*answers), QStringList{answerText(unit, answer)});
}

void TestUnitSim::silentUnit_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QStringList>("answering");

    QTest::newRow("broadcast discovery: only the others")
        << BROADCAST << bytes("7B C8 7D") << QStringList{"127.0.0.2", "127.0.0.4"};
    QTest::newRow("broadcast query: only the others")
        << BROADCAST << bytes("7B 70 7D") << QStringList{"127.0.0.2", "127.0.0.4"};
    // An empty list is a real result here. The barrier's answer shows that the simulator had dealt
    // with the message, so the silence is not just an answer that was still on its way.
    QTest::newRow("discovery to the silent unit") << "127.0.0.3" << bytes("7B C8 7D") << QStringList{};
    QTest::newRow("query to the silent unit") << "127.0.0.3" << bytes("7B 71 7D") << QStringList{};
}

void TestUnitSim::silentUnit()
{
    QFETCH(QString, destination);
    QFETCH(QByteArray, message);
    QFETCH(QStringList, answering);
    UnitSimProcess sim;
    QVERIFY(sim.start({"--units", "3", "--silent", "2"}));
    ProgramSide program;

    program.send(destination, message);
    // Unit 1 is the barrier because unit 2 is the silent one: a barrier sent to it would get no
    // answer and the wait would run out.
    const auto answers = program.answersUntilBarrier(QStringLiteral("127.0.0.2"));
    QVERIFY(answers);
    QStringList from;
    for (const UnitAnswer &answer : *answers)
        from << answer.from.toString();
    from.sort();
    QCOMPARE(from, answering);
}

void TestUnitSim::settingsGoToTheAddressedUnit_data()
{
    QTest::addColumn<QStringList>("queried"); // units queried first, in order
    QTest::addColumn<QString>("dhcpTo");
    QTest::addColumn<QString>("restTo");  // the six other setting messages
    QTest::addColumn<int>("changedUnit"); // 0: none

    QTest::newRow("broadcast, nothing addressed: ignored") << QStringList{} << BROADCAST << BROADCAST << 0;
    // This row shows that the barrier does not count as addressing. Unit 2 is queried and unit 1
    // then answers the barrier; if the barrier counted, the broadcasts would change unit 1
    // instead.
    QTest::newRow("broadcast after a query: the queried unit")
        << QStringList{"127.0.0.3"} << BROADCAST << BROADCAST << 2;
    QTest::newRow("broadcast after two queries: the last one")
        << QStringList{"127.0.0.4", "127.0.0.2"} << BROADCAST << BROADCAST << 1;
    QTest::newRow("DHCP on to a unit, the rest broadcast") << QStringList{} << "127.0.0.4" << BROADCAST << 3;
    QTest::newRow("unicast: the addressed unit, whatever was queried") << QStringList{"127.0.0.2"} << "127.0.0.3"
                                                                       << "127.0.0.3" << 2;
}

void TestUnitSim::settingsGoToTheAddressedUnit()
{
    QFETCH(QStringList, queried);
    QFETCH(QString, dhcpTo);
    QFETCH(QString, restTo);
    QFETCH(int, changedUnit);
    UnitSimProcess sim;
    QVERIFY(sim.startWithStateFile({"--units", "3"}));
    ProgramSide program;

    for (const QString &unit : queried)
        program.send(unit, bytes("7B 65 7D"));
    // The barrier talks to unit 1 from a sender of its own: that must not
    // make unit 1 the target of the program side's broadcasts.
    QVERIFY(program.answersUntilBarrier(QStringLiteral("127.0.0.2")));
    // The answers to the queries above were collected by the first barrier, so the list taken
    // after the settings holds only what the settings themselves brought back, which must be
    // nothing.
    program.send(dhcpTo, SETTINGS.first());
    for (qsizetype index = 1; index < SETTINGS.size(); ++index)
        program.send(restTo, SETTINGS[index]);
    const auto answers = program.answersUntilBarrier(QStringLiteral("127.0.0.2"));
    QVERIFY(answers);
    QVERIFY2(answers->isEmpty(), "settings are not answered");

    const auto state = sim.state();
    // All units are checked, not just the changed one, so a setting that lands on the wrong unit
    // is caught too.
    for (int unit = 1; unit <= 3; ++unit) {
        const auto expected = expectedUnitState(unit, unit == changedUnit);
        // Only the entries that expectedUnitState lists are compared. Others in the state file do
        // not affect the result.
        for (auto item = expected.begin(); item != expected.end(); ++item)
            QCOMPARE(state.value(item.key()), item.value());
    }

    if (changedUnit > 0) {
        // The new IP is stored and reported, but the unit stays at its own address.
        const QString own = QStringLiteral("127.0.0.%1").arg(changedUnit + 1);
        program.send(own, bytes("7B 70 7D"));
        program.send(own, bytes("7B 67 7D"));
        const auto again = program.answersUntilBarrier(QStringLiteral("127.0.0.2"));
        QVERIFY(again);
        // The IP was asked for first, but describe sorts its texts, so the host name answer with
        // code 03 stands before the IP answer with code 0C. The closing 00 is added as a character
        // of its own because a zero inside the text literal would end the text there.
        QCOMPARE(describe(*again), (QStringList{answerText(own, bytes("7B 03 7D") + "newname" + '\0'),
                                                answerText(own, bytes("7B 0C 7D C0 A8 01 14"))}));
    }
}

// Unit 1 is told to ignore settings and unit 2 is not. Both get the same messages, so unit 2
// proves that the messages would have worked and unit 1 that they were dropped.
void TestUnitSim::settingsIgnored()
{
    UnitSimProcess sim;
    QVERIFY(sim.startWithStateFile({"--units", "2", "--ignore-settings", "1"}));
    ProgramSide program;

    // Unit 1 is set up as the program sets a unit up, then unit 2 the same way.
    for (const QString &unit : {QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3")}) {
        // The query makes this unit the last one addressed, which is what directs the broadcast
        // settings after it. It also comes before the unit's own DHCP setting, so both units still
        // answer with DHCP off, a last byte of 00.
        program.send(unit, bytes("7B 65 7D"));
        for (const QByteArray &setting : SETTINGS)
            program.send(BROADCAST, setting);
    }
    const auto answers = program.answersUntilBarrier(QStringLiteral("127.0.0.2"));
    QVERIFY(answers);
    // Unit 1 still answers its queries.
    QCOMPARE(describe(*answers), (QStringList{answerText("127.0.0.2", bytes("7B 01 7D 00")),
                                              answerText("127.0.0.3", bytes("7B 01 7D 00"))}));

    const auto state = sim.state();
    for (int unit = 1; unit <= 2; ++unit) {
        const auto expected = expectedUnitState(unit, unit == 2);
        for (auto item = expected.begin(); item != expected.end(); ++item)
            QCOMPARE(state.value(item.key()), item.value());
    }
    // The simulator is stopped before its output is searched, so the run is over when the log is
    // read. Exit code 0 also shows that dropped settings do not count as a failed run.
    QCOMPARE(sim.stop(SIGTERM), 0);
    QVERIFY2(sim.output().contains(QStringLiteral("UNIT-1 127.0.0.2 (last addressed from 127.0.0.1) ignores settings: "
                                                  "HOSTNAME not taken")),
             qPrintable(sim.output()));
}

void TestUnitSim::unicastReachesOneOfASharedAddress_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("macAnswer"); // at 127.0.0.2

    // Units 1 and 3 share 127.0.0.2. The MAC in the answer ends in 7F 00 00 02, which is unit 1's.
    QTest::newRow("default MACs: from the row's addresses")
        << QStringList{"--units", "3", "--at", "3:127.0.0.2"} << bytes("7B 0D 7D 02 00 7F 00 00 02");
    QTest::newRow("the lowest number wins, whatever the order given")
        << QStringList{"--units", "3", "--at", "3:127.0.0.3", "--at", "1:127.0.0.9", "--at", "2:127.0.0.2"}
        << bytes("7B 0D 7D 02 00 7F 00 00 03");
    // Unit 2 is placed beside unit 1 and unit 1 answers. Its MAC was given in lower case with
    // colons, and unit 2's in upper case with hyphens; both forms must be accepted for the
    // simulator to start.
    QTest::newRow("MACs given, either separator and case")
        << QStringList{"--units", "2", "--at", "2:127.0.0.2", "--macs", "0a:bb:cc:dd:ee:01,0A-BB-CC-DD-EE-02"}
        << bytes("7B 0D 7D 0A BB CC DD EE 01");
}

void TestUnitSim::unicastReachesOneOfASharedAddress()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, macAnswer);
    UnitSimProcess sim;
    QVERIFY(sim.start(arguments));
    ProgramSide program;

    program.send(QStringLiteral("127.0.0.2"), bytes("7B 71 7D"));
    const auto answers = program.answersUntilBarrier(QStringLiteral("127.0.0.2"));
    QVERIFY(answers);
    // Exactly one answer is allowed. This is the difference from a broadcast, which both units at
    // a shared address answer.
    QCOMPARE(describe(*answers), QStringList{answerText("127.0.0.2", macAnswer)});
}

void TestUnitSim::broadcastSettingRules_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QList<int>>("changedUnits");

    // Units 2 and then 3 are queried before the broadcast settings.
    QTest::newRow("last addressed (the default)") << QString() << QList<int>{3};
    QTest::newRow("last addressed") << "last" << QList<int>{3};
    QTest::newRow("every unit addressed") << "every" << QList<int>{2, 3};
    QTest::newRow("addressed within a minute") << "recent:60" << QList<int>{2, 3};
    // With a limit of 0 seconds even the queries sent just before are too old, so no unit takes
    // the settings. The limit of 60 seconds covers both queries.
    QTest::newRow("addressed within no time: none") << "recent:0" << QList<int>{};
}

void TestUnitSim::broadcastSettingRules()
{
    QFETCH(QString, rule);
    QFETCH(QList<int>, changedUnits);
    QStringList arguments{"--units", "3"};
    // An empty rule leaves the option out altogether, which is how the first row tests the
    // simulator's default.
    if (!rule.isEmpty())
        arguments << "--broadcast-settings" << rule;
    UnitSimProcess sim;
    QVERIFY(sim.startWithStateFile(arguments));
    ProgramSide program;

    program.send(QStringLiteral("127.0.0.3"), bytes("7B 65 7D"));
    program.send(QStringLiteral("127.0.0.4"), bytes("7B 65 7D"));
    // Starts at 1 and so leaves out the DHCP message. The host name, at index 2, is the setting
    // that the check below reads back.
    for (qsizetype index = 1; index < SETTINGS.size(); ++index)
        program.send(BROADCAST, SETTINGS[index]);
    QVERIFY(program.answersUntilBarrier(QStringLiteral("127.0.0.2")));

    const auto state = sim.state();
    for (int unit = 1; unit <= 3; ++unit) {
        const QString expected
            = changedUnits.contains(unit) ? QStringLiteral("newname") : QStringLiteral("unit%1").arg(unit);
        QCOMPARE(state.value(QStringLiteral("unit%1.hostname").arg(unit)), expected);
    }
}

void TestUnitSim::unansweredItem_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QByteArray>("query");

    QTest::newRow("host name") << "hostname" << bytes("7B 67 7D");
    QTest::newRow("NTP server") << "ntp-server" << bytes("7B 72 7D");
    QTest::newRow("MAC") << "mac" << bytes("7B 71 7D");
    QTest::newRow("DHCP") << "dhcp" << bytes("7B 65 7D");
}

void TestUnitSim::unansweredItem()
{
    QFETCH(QString, item);
    QFETCH(QByteArray, query);
    UnitSimProcess sim;
    QVERIFY(sim.start({"--units", "2", "--unanswered", "1:" + item}));
    ProgramSide program;

    // Asked everyone, only the other unit answers; asked for its IP, unit 1 does.
    program.send(BROADCAST, query);
    // The IP is never the unanswered item in these rows, so this answer shows that unit 1 is
    // running and stays quiet only about the one item.
    program.send(QStringLiteral("127.0.0.2"), bytes("7B 70 7D"));
    const auto answers = program.answersUntilBarrier(QStringLiteral("127.0.0.2"));
    QVERIFY(answers);
    QStringList from;
    // The first two bytes are enough to tell which item was answered. The data after them differs
    // from row to row and is checked in queries.
    for (const UnitAnswer &answer : *answers)
        from << answer.from.toString() + ' ' + QString::fromLatin1(answer.bytes.left(2).toHex(' ').toUpper());
    from.sort();
    // Works out the answer's code from the query's: 0x72 is 114, less 100 is 14, written "0E".
    // toHex gives two digits for one byte, so small codes keep their leading zero, as in "03".
    const QString itemCode = QString::fromLatin1(QByteArray(1, char(query[1] - 100)).toHex().toUpper());
    QCOMPARE(from, (QStringList{"127.0.0.2 7B 0C", "127.0.0.3 7B " + itemCode}));
}

void TestUnitSim::movesToItsNewAddress_data()
{
    QTest::addColumn<QByteArray>("ipSetting");
    // Unit 1's answer must come first in text order, because the test takes the address where unit
    // 1 should be from the first entry after sorting.
    QTest::addColumn<QStringList>("expected"); // answers to a MAC query sent to both addresses

    const QByteArray macOfUnit1 = bytes("7B 0D 7D 02 00 7F 00 00 02");
    const QByteArray macOfUnit2 = bytes("7B 0D 7D 02 00 7F 00 00 03");
    QTest::newRow("within loopback: moves")
        << bytes("7B 0C 7D 7F 00 00 32") << QStringList{answerText("127.0.0.50", macOfUnit1)};
    QTest::newRow("outside the ranges: stays")
        << bytes("7B 0C 7D C0 A8 01 14") << QStringList{answerText("127.0.0.2", macOfUnit1)};
    QTest::newRow("loopback's broadcast address: stays")
        << bytes("7B 0C 7D 7F FF FF FF") << QStringList{answerText("127.0.0.2", macOfUnit1)};
    QTest::newRow("onto another unit: stays")
        << bytes("7B 0C 7D 7F 00 00 03")
        << QStringList{answerText("127.0.0.2", macOfUnit1), answerText("127.0.0.3", macOfUnit2)};
}

void TestUnitSim::movesToItsNewAddress()
{
    QFETCH(QByteArray, ipSetting);
    QFETCH(QStringList, expected);
    UnitSimProcess sim;
    QVERIFY(sim.startWithStateFile({"--units", "2", "--moving", "1"}));
    ProgramSide program;
    // Unit 2 stays where it is, so it is the barrier.
    const QString barrier = QStringLiteral("127.0.0.3");

    program.send(QStringLiteral("127.0.0.2"), ipSetting);
    QVERIFY(program.answersUntilBarrier(barrier));
    const QString newAddress = QHostAddress(carriedAddress(ipSetting)).toString();
    // The reported IP takes the new value in every row, including those where the unit does not
    // move. Only the "address" entry, checked at the end, tells where it really is.
    QCOMPARE(sim.state().value("unit1.ip"), newAddress);

    // Asked at its old address and wherever an answer is expected: it
    // answers at one of them only.
    QSet<QString> asked{QStringLiteral("127.0.0.2")};
    for (const QString &answer : expected)
        asked.insert(answer.section(':', 0, 0));
    for (const QString &address : asked)
        program.send(address, bytes("7B 71 7D"));
    const auto answers = program.answersUntilBarrier(barrier);
    QVERIFY(answers);
    expected.sort();
    QCOMPARE(describe(*answers), expected);
    QCOMPARE(sim.state().value("unit1.address"), expected.first().section(':', 0, 0));
}

void TestUnitSim::ignoredMessages_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QByteArray>("message");

    QTest::newRow("MAC setting, broadcast") << BROADCAST << bytes("7B 0D 7D 01 02 03 04 05 06");
    QTest::newRow("MAC setting, unicast") << "127.0.0.3" << bytes("7B 0D 7D 01 02 03 04 05 06");
    QTest::newRow("unknown code") << "127.0.0.3" << bytes("7B 39 7D 01");
    QTest::newRow("query for an unknown item") << "127.0.0.3" << bytes("7B 68 7D");
    QTest::newRow("first byte not 7B") << "127.0.0.3" << bytes("7C 01 7D 01");
    QTest::newRow("empty datagram") << "127.0.0.3" << QByteArray();
    QTest::newRow("to an address without a unit") << "127.0.0.50" << bytes("7B 01 7D 01");
}

void TestUnitSim::ignoredMessages()
{
    QFETCH(QString, destination);
    QFETCH(QByteArray, message);
    UnitSimProcess sim;
    QVERIFY(sim.startWithStateFile({"--units", "2"}));
    const auto before = sim.state();
    // Two empty states would compare equal at the end and the test would pass without having
    // checked anything.
    QVERIFY(!before.isEmpty());
    ProgramSide program;

    // A unit addressed first, so that a broadcast would have somewhere to go.
    program.send(QStringLiteral("127.0.0.3"), bytes("7B 71 7D"));
    // Collects the answer to the MAC query, so that the next list holds only what the message
    // under test brings.
    QVERIFY(program.answersUntilBarrier(QStringLiteral("127.0.0.2")));
    program.send(destination, message);
    const auto answers = program.answersUntilBarrier(QStringLiteral("127.0.0.2"));
    QVERIFY(answers);
    QCOMPARE(describe(*answers), QStringList{});
    // Here the whole state is compared rather than chosen entries, so a change to any value of
    // either unit fails the test.
    QCOMPARE(sim.state(), before);
}

void TestUnitSim::answersByBroadcast_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("broadcast discovery: every unit") << BROADCAST << bytes("7B C8 7D")
                                                     << QStringList{answerText("127.0.0.2", discoveryAnswer("UNIT-1")),
                                                                    answerText("127.0.0.3", discoveryAnswer("UNIT-2")),
                                                                    answerText("127.0.0.4", discoveryAnswer("UNIT-3"))};
    QTest::newRow("query to one unit: that unit")
        << "127.0.0.3" << bytes("7B 70 7D") << QStringList{answerText("127.0.0.3", bytes("7B 0C 7D 7F 00 00 03"))};
}

void TestUnitSim::answersByBroadcast()
{
    QFETCH(QString, destination);
    QFETCH(QByteArray, message);
    QFETCH(QStringList, expected);
    UnitSimProcess sim;
    QVERIFY(sim.start({"--units", "3", "--answer-broadcast"}));
    ProgramSide program;

    program.send(destination, message);
    // Waits for as many answers as the row expects and looks no further, so this test does not
    // notice one that comes after them.
    const auto answers = program.firstAnswers(expected.size());
    QVERIFY(answers);
    expected.sort();
    QCOMPARE(describe(*answers), expected);
    // The sender and bytes would be the same for an answer sent straight back. Only the
    // destination shows that it was broadcast.
    for (const UnitAnswer &answer : *answers)
        QCOMPARE(answer.to, QHostAddress(BROADCAST));
}

void TestUnitSim::ignoresTestLanSendersWithoutTheOption_data()
{
    QTest::addColumn<QString>("destination");

    QTest::newRow("broadcast") << BROADCAST;
    QTest::newRow("unicast") << "127.0.0.2";
}

void TestUnitSim::ignoresTestLanSendersWithoutTheOption()
{
    QFETCH(QString, destination);
    // A sender with a test LAN address, in this test's own private network.
    const QString lanSender = QStringLiteral("10.0.0.1");
    // "replace" also succeeds when the address is already there, as it may be when the second row
    // runs; "add" would then fail. The /32 covers this one address and no other.
    QCOMPARE(QProcess::execute(QStringLiteral("ip"), {"address", "replace", lanSender + "/32", "dev", "lo"}), 0);
    UnitSimProcess sim;
    QVERIFY(sim.start({"--units", "1"}));
    ProgramSide program;
    QUdpSocket sender;
    QVERIFY(sender.bind(QHostAddress(lanSender), 0));

    sender.writeDatagram(bytes("7B C8 7D"), QHostAddress(destination), core::UNIT_PORT);
    const auto answers = program.answersUntilBarrier(QStringLiteral("127.0.0.2"));
    QVERIFY(answers);
    QCOMPARE(describe(*answers), QStringList{});
    QCOMPARE(sim.stop(SIGTERM), 0);
    // No answer could also mean that the datagram was lost. The log line shows that it arrived and
    // was turned away because of its sender.
    QVERIFY2(sim.output().contains(QStringLiteral("ignored: the sender is outside 127.0.0.0/8")),
             qPrintable(sim.output()));
}

void TestUnitSim::refusesBadCommandLines_data()
{
    QTest::addColumn<QStringList>("arguments");
    // A piece of text that the error output must contain, enough to tell that the command line was
    // refused for this reason and not another.
    QTest::addColumn<QString>("complaint");

    QTest::newRow("private network address") << QStringList{"--first-address", "192.168.1.10"} << "127.0.0.0/8";
    QTest::newRow("other private address") << QStringList{"--first-address=10.0.0.1"} << "127.0.0.0/8";
    QTest::newRow("public address") << QStringList{"--first-address", "8.8.8.8"} << "127.0.0.0/8";
    QTest::newRow("loopback network address") << QStringList{"--first-address", "127.0.0.0"} << "127.0.0.0/8";
    QTest::newRow("units running onto 127.255.255.255")
        << QStringList{"--first-address", "127.255.255.254", "--units", "2"} << "127.0.0.0/8";
    QTest::newRow("units running out of 127.0.0.0/8")
        << QStringList{"--first-address", "127.255.255.250", "--units", "1000"} << "127.0.0.0/8";
    // Never started: the test LAN option belongs to scripts/two-lans, and
    // each of these is refused before anything is opened.
    QTest::newRow("test LAN address without --test-lan")
        << QStringList{"--first-address", "10.0.1.5"} << "only with --test-lan";
    const QString allRanges = QStringLiteral("127.0.0.0/8, 10.0.0.0/8 and 192.168.0.0/16 only");
    QTest::newRow("public address, even with --test-lan")
        << QStringList{"--test-lan", "--first-address", "8.8.8.8"} << allRanges;
    QTest::newRow("172.16.0.0/12 is no test LAN")
        << QStringList{"--test-lan", "--first-address", "172.16.0.5"} << allRanges;
    QTest::newRow("test LAN network address")
        << QStringList{"--test-lan", "--first-address", "192.168.0.0"} << "192.168.0.1 to 192.168.255.254";
    QTest::newRow("units running out of a test LAN")
        << QStringList{"--test-lan", "--first-address", "10.255.255.254", "--units", "2"}
        << "10.0.0.1 to 10.255.255.254";
    QTest::newRow("not an address") << QStringList{"--first-address", "127.0.0"} << "dotted address";
    QTest::newRow("silent unit that does not exist") << QStringList{"--units", "2", "--silent", "3"} << "--silent 3";
    QTest::newRow("moving unit that does not exist") << QStringList{"--units", "2", "--moving", "3"} << "--moving 3";
    QTest::newRow("unit 0 ignoring settings") << QStringList{"--ignore-settings", "0"} << "--ignore-settings 0";
    QTest::newRow("unanswered without an item") << QStringList{"--unanswered", "1"} << "UNIT:ITEM";
    QTest::newRow("unanswered unknown item") << QStringList{"--unanswered", "1:colour"} << "no item \"colour\"";
    QTest::newRow("unanswered for a unit that does not exist")
        << QStringList{"--unanswered", "2:ip"} << "--unanswered 2";
    QTest::newRow("no units") << QStringList{"--units", "0"} << "--units";
    QTest::newRow("more units than it simulates") << QStringList{"--units", "10001"} << "1 to 10000 units, not 10001";
    QTest::newRow("a MAC that is not one") << QStringList{"--macs", "02-00-7F-00-00"} << "--macs wants";
    // Without --units there is one unit, and giving MACs does not raise that number. Names do
    // raise it: in discovery, three names alone make three units.
    QTest::newRow("more MACs than units")
        << QStringList{"--macs", "02-00-00-00-00-01,02-00-00-00-00-02"} << "2 MACs given for 1 units";
    QTest::newRow("a unit placed outside the ranges") << QStringList{"--at", "1:192.168.1.10"} << "refusing --at 1";
    QTest::newRow("a unit placed at loopback's broadcast address")
        << QStringList{"--at", "1:127.255.255.255"} << "refusing --at 1";
    QTest::newRow("placing a unit that does not exist") << QStringList{"--at", "2:127.0.0.2"} << "--at 2";
    QTest::newRow("an unknown broadcast rule") << QStringList{"--broadcast-settings", "all"} << "last, every or recent";
    QTest::newRow("a negative recent time") << QStringList{"--broadcast-settings", "recent:-1"} << "number of seconds";
    // The number of units is given here, so it is not raised to fit the names and the second name
    // is one too many.
    QTest::newRow("more names than units") << QStringList{"--units", "1", "--names", "A,B"} << "2 names";
    QTest::newRow("negative duration") << QStringList{"--duration", "-1"} << "--duration";
    QTest::newRow("unknown option") << QStringList{"--colour"} << "unknown option \"--colour\"";
    QTest::newRow("unknown option with a value") << QStringList{"--colour=red"} << "unknown option \"--colour\"";
    QTest::newRow("an option without its value") << QStringList{"--units", "2", "--silent"} << "--silent";
    QTest::newRow("an argument that is no option") << QStringList{"--units", "2", "7"} << "\"7\"";
}

// A refusal shows in four ways: the start fails, the exit code is 2, the reason is in the error
// output, and "ready" never appears in the normal output.
void TestUnitSim::refusesBadCommandLines()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, complaint);
    UnitSimProcess sim;
    QVERIFY(!sim.start(arguments));
    QCOMPARE(sim.waitForExit(), 2);
    QVERIFY2(sim.errors().contains(complaint), qPrintable(sim.errors()));
    QVERIFY(!sim.output().contains(QStringLiteral("ready")));
}

void TestUnitSim::helpNamesEveryOption()
{
    QProcess sim;
    // --test-lan is given along with --help and the run must still end by itself with exit code 0,
    // without starting any units.
    sim.start(unitSimPath(), {"--test-lan", "--help"});
    QVERIFY(sim.waitForFinished(UNIT_SIM_WAIT_MS));
    QCOMPARE(sim.exitCode(), 0);
    const QString help = QString::fromUtf8(sim.readAllStandardOutput());
    for (const char *option : {"-h, --help", "--units <N>", "--names <A,B,C>", "--first-address <ADDR>",
                               "--macs <M1,M2,...>", "--at <K:ADDR>", "--broadcast-settings <RULE>", "--silent <K>",
                               "--ignore-settings <K>", "--unanswered <K:ITEM>", "--moving <K>", "--state-file <PATH>",
                               "--duration <SECONDS>", "--answer-broadcast", "--test-lan"})
        QVERIFY2(help.contains(QLatin1String(option)), option);
    // What the parser cannot list: what a unit does, and how the run ends.
    QVERIFY2(help.contains(QStringLiteral("What a unit does with each message:")), qPrintable(help));
    QVERIFY2(help.contains(QStringLiteral("Exit codes: 0 done")), qPrintable(help));
    // Looks for the word with its colon and spaces, as a started simulator would print it, so that
    // "ready" in the help's own sentences does no harm.
    QVERIFY(!help.contains(QStringLiteral(" ready: ")));
}

void TestUnitSim::namesKeepTheirBytes()
{
    // Through a shell: QProcess passes text, and a name is bytes in any encoding.
    QProcess sim;
    // The shell sets $0 to the argument after the script, here the simulator's path, and exec puts
    // the simulator in the shell's place, so the output and exit code are its own. printf turns
    // the octal \351 into the byte E9, and \303\274 into C3 BC. The short duration ends the run.
    sim.start(QStringLiteral("sh"),
              {"-c", "exec \"$0\" --duration 0.1 --names \"$(printf 'caf\\351,Z\\303\\274')\"", unitSimPath()});
    QVERIFY(sim.waitForFinished(UNIT_SIM_WAIT_MS));
    QCOMPARE(sim.exitCode(), 0);
    const QByteArray output = sim.readAllStandardOutput();
    // Latin-1 and UTF-8 alike, as they were given.
    QVERIFY2(output.contains("#1 caf\\xE9 127.0.0.2"), output.constData());
    // The output shows bytes outside ASCII as \x and two hex digits. Two bytes here mean that the
    // UTF-8 name was neither decoded nor converted on the way.
    QVERIFY2(output.contains("#2 Z\\xC3\\xBC 127.0.0.3"), output.constData());
}

void TestUnitSim::endsCleanly_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("signal"); // 0: the duration ends the run

    QTest::newRow("SIGTERM") << QStringList{"--names", "A,B"} << int(SIGTERM);
    QTest::newRow("SIGINT") << QStringList{"--names", "A,B"} << int(SIGINT);
    QTest::newRow("duration over") << QStringList{"--names", "A,B", "--duration", "0.2"} << 0;
}

void TestUnitSim::endsCleanly()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, signal);
    UnitSimProcess sim;
    QVERIFY(sim.start(arguments));
    // Exit code 0 is wanted for all three endings, so the simulator has to catch both signals and
    // finish its work instead of being killed by them.
    QCOMPARE(signal ? sim.stop(signal) : sim.waitForExit(), 0);

    // Takes only the text after the marker, so unit lines printed earlier in the run cannot
    // satisfy the checks. If the marker is missing the result is empty and they fail.
    const QString finalState = sim.output().section(QStringLiteral("final state:"), 1);
    QVERIFY2(finalState.contains(QStringLiteral("#1 A 127.0.0.2")), qPrintable(sim.output()));
    QVERIFY2(finalState.contains(QStringLiteral("#2 B 127.0.0.3")), qPrintable(sim.output()));
    QCOMPARE(sim.errors(), QString());
}

// Creates a QCoreApplication, which the processes and sockets used here work with, and needs no
// display.
QTEST_GUILESS_MAIN(TestUnitSim)
#include "tst_unitsim.moc"
