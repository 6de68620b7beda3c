// The core's messages as the unit simulator takes them, and the simulator's
// answers as the core reads them. The two share no message code, so a fault
// in either shows here against the literal bytes of the format, over a real
// socket: what the simulator received and how it read it, what it stored,
// what it answered, and what the core made of the answer.

#include "ProgramSide.h"
#include "TestBytes.h"
#include "UnitSimProcess.h"

#include "core/message/UnitMessage.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <signal.h>

using namespace simtest;

namespace {

const QString UNIT = QStringLiteral("127.0.0.2");

// How the core reads one kind of answer, as bytes of text.
using Reading = QByteArray (*)(const core::ReceiveBuffer &);

QByteArray text8(const core::Text8 &text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

QByteArray readFlag(const core::ReceiveBuffer &answer)
{
    return answer.flag() ? "on" : "off";
}

QByteArray readHostName(const core::ReceiveBuffer &answer)
{
    return text8(answer.hostName());
}

QByteArray readAddress(const core::ReceiveBuffer &answer)
{
    return text8(core::dottedText(answer.address()));
}

QByteArray readMac(const core::ReceiveBuffer &answer)
{
    return text8(answer.macText());
}

QByteArray readUnitName(const core::ReceiveBuffer &answer)
{
    return text8(answer.unitName());
}

QByteArray asQByteArray(const core::Bytes &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

QByteArray readAnswer(Reading reading, const QByteArray &answer)
{
    return reading(core::ReceiveBuffer(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(answer.data()), std::size_t(answer.size()))));
}

struct Logged {
    QString simReading; // the simulator's reading: `HOSTNAME "cam-7"`, with any remark on the format
    QString hex;
};

// What the simulator's log says of each datagram the unit at UNIT received.
QList<Logged> loggedAtUnit(const QString &output)
{
    static const QRegularExpression line(QStringLiteral(R"(  RECV  \S+ +-> UNIT-1 127\.0\.0\.2 +(.*\S) +\| (.*)$)"),
                                         QRegularExpression::MultilineOption);
    QList<Logged> logged;
    for (auto found = line.globalMatch(output); found.hasNext();) {
        const QRegularExpressionMatch match = found.next();
        logged.append({match.captured(1), match.captured(2).trimmed()});
    }
    return logged;
}

// Sends the core's messages to the unit one after another and returns the
// answers they earned, once the simulator has dealt with all of them.
std::optional<QList<UnitAnswer>> exchange(ProgramSide &program, const QList<core::Bytes> &messages)
{
    for (const core::Bytes &message : messages)
        program.send(UNIT, asQByteArray(message));
    return program.answersUntilBarrier(UNIT);
}

} // namespace

Q_DECLARE_METATYPE(Reading)

class TestWireAgreement final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void settingTakenAndReadBack_data();
    void settingTakenAndReadBack();
    void answerOfAReadOnlyItem_data();
    void answerOfAReadOnlyItem();
};

void TestWireAgreement::initTestCase()
{
    QVERIFY2(QFileInfo::exists(unitSimPath()), qPrintable(unitSimPath() + " is missing; is PELLAR_BUILD_DIR set?"));
}

void TestWireAgreement::settingTakenAndReadBack_data()
{
    QTest::addColumn<ByteVector>("setting"); // as the core builds it
    QTest::addColumn<std::uint8_t>("item");
    QTest::addColumn<QString>("wire");        // what reached the unit
    QTest::addColumn<QString>("simReading"); // the simulator's reading of it
    QTest::addColumn<QString>("stateKey");
    QTest::addColumn<QString>("stateValue"); // what the unit stored, as its state file writes it
    QTest::addColumn<QString>("queryWire");
    QTest::addColumn<QString>("answer"); // the unit's answer to the item's query
    QTest::addColumn<Reading>("reading");
    QTest::addColumn<QByteArray>("read"); // the core's reading of that answer

    using namespace core;
    QTest::newRow("DHCP on") << buildFlag(MSG_DHCP, true) << std::uint8_t(MSG_DHCP) << "7B 01 7D 01" << "DHCP on"
                             << "dhcp" << "on" << "7B 65 7D" << "7B 01 7D 01" << Reading(readFlag)
                             << QByteArray("on");
    QTest::newRow("NTP off") << buildFlag(MSG_NTP_ENABLE, false) << std::uint8_t(MSG_NTP_ENABLE) << "7B 02 7D 00"
                             << "NTP off" << "ntp" << "off" << "7B 66 7D" << "7B 02 7D 00" << Reading(readFlag)
                             << QByteArray("off");
    QTest::newRow("host name") << buildHostName("cam-7") << std::uint8_t(MSG_HOSTNAME) << "7B 03 7D 63 61 6D 2D 37 00"
                               << R"(HOSTNAME "cam-7")" << "hostname" << "cam-7" << "7B 67 7D"
                               << "7B 03 7D 63 61 6D 2D 37 00" << Reading(readHostName) << QByteArray("cam-7");
    QTest::newRow("empty host name: 00 alone")
        << buildHostName("") << std::uint8_t(MSG_HOSTNAME) << "7B 03 7D 00" << R"(HOSTNAME "")" << "hostname" << ""
        << "7B 67 7D" << "7B 03 7D 00" << Reading(readHostName) << QByteArray();
    QTest::newRow("thirteen letters, as many as the core reads")
        << buildHostName("ABCDEFGHIJKLM") << std::uint8_t(MSG_HOSTNAME)
        << "7B 03 7D 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 00" << R"(HOSTNAME "ABCDEFGHIJKLM")" << "hostname"
        << "ABCDEFGHIJKLM" << "7B 67 7D" << "7B 03 7D 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 00"
        << Reading(readHostName) << QByteArray("ABCDEFGHIJKLM");
    QTest::newRow("Latin-1 host name, byte for byte")
        << buildHostName("Gr\xFC\xDF") << std::uint8_t(MSG_HOSTNAME) << "7B 03 7D 47 72 FC DF 00"
        << R"(HOSTNAME "Gr\xFC\xDF")" << "hostname" << R"(Gr\xFC\xDF)" << "7B 67 7D" << "7B 03 7D 47 72 FC DF 00"
        << Reading(readHostName) << QByteArray("Gr\xFC\xDF");
    QTest::newRow("gateway with zero octets")
        << buildAddress(MSG_GATEWAY, {10, 0, 0, 1}) << std::uint8_t(MSG_GATEWAY) << "7B 0A 7D 0A 00 00 01"
        << "GATEWAY 10.0.0.1" << "gateway" << "10.0.0.1" << "7B 6E 7D" << "7B 0A 7D 0A 00 00 01"
        << Reading(readAddress) << QByteArray("10.0.0.1");
    QTest::newRow("netmask") << buildAddress(MSG_NETMASK, {255, 255, 255, 0}) << std::uint8_t(MSG_NETMASK)
                             << "7B 0B 7D FF FF FF 00" << "NETMASK 255.255.255.0" << "netmask" << "255.255.255.0"
                             << "7B 6F 7D" << "7B 0B 7D FF FF FF 00" << Reading(readAddress)
                             << QByteArray("255.255.255.0");
    // The unit stores the new IP and stays where it is, so it answers there.
    QTest::newRow("IP, the first octet first")
        << buildAddress(MSG_IP, {192, 168, 1, 20}) << std::uint8_t(MSG_IP) << "7B 0C 7D C0 A8 01 14"
        << "IP 192.168.1.20" << "ip" << "192.168.1.20" << "7B 70 7D" << "7B 0C 7D C0 A8 01 14" << Reading(readAddress)
        << QByteArray("192.168.1.20");
    QTest::newRow("NTP server") << buildAddress(MSG_NTP_SERVER, {127, 0, 0, 123}) << std::uint8_t(MSG_NTP_SERVER)
                                << "7B 0E 7D 7F 00 00 7B" << "NTP SERVER 127.0.0.123" << "ntp_server"
                                << "127.0.0.123" << "7B 72 7D" << "7B 0E 7D 7F 00 00 7B" << Reading(readAddress)
                                << QByteArray("127.0.0.123");
}

void TestWireAgreement::settingTakenAndReadBack()
{
    QFETCH(ByteVector, setting);
    QFETCH(std::uint8_t, item);
    QFETCH(QString, wire);
    QFETCH(QString, simReading);
    QFETCH(QString, stateKey);
    QFETCH(QString, stateValue);
    QFETCH(QString, queryWire);
    QFETCH(QString, answer);
    QFETCH(Reading, reading);
    QFETCH(QByteArray, read);
    UnitSimProcess sim;
    QVERIFY(sim.startWithStateFile({"--units", "1"}));
    ProgramSide program;

    const auto answers = exchange(program, {setting, core::buildQuery(item)});
    QVERIFY(answers);
    QCOMPARE(sim.state().value(QStringLiteral("unit1.") + stateKey), stateValue);
    QCOMPARE(answers->size(), 1);
    QCOMPARE(QString::fromLatin1(toHex(answers->first().bytes)), answer);
    QCOMPARE(readAnswer(reading, answers->first().bytes), read);

    QCOMPARE(sim.stop(SIGTERM), 0);
    const QList<Logged> logged = loggedAtUnit(sim.output());
    QCOMPARE(logged.size(), 3); // the setting, the query, the barrier's discovery
    QCOMPARE(logged[0].simReading, simReading);
    QCOMPARE(logged[0].hex, wire);
    QCOMPARE(logged[1].hex, queryWire);
}

void TestWireAgreement::answerOfAReadOnlyItem_data()
{
    QTest::addColumn<ByteVector>("query"); // as the core builds it
    QTest::addColumn<QString>("queryWire");
    QTest::addColumn<QString>("simReading");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<Reading>("reading");
    QTest::addColumn<QByteArray>("read");

    QTest::newRow("MAC") << core::buildQuery(core::MSG_MAC) << "7B 71 7D" << "QUERY MAC"
                         << "7B 0D 7D 02 00 7F 00 00 02" << Reading(readMac) << QByteArray("02-00-7F-00-00-02");
    QTest::newRow("discovery: the name without 00")
        << core::buildDiscovery() << "7B C8 7D" << "DISCOVER" << "7B C8 7D 55 4E 49 54 2D 31" << Reading(readUnitName)
        << QByteArray("UNIT-1");
}

void TestWireAgreement::answerOfAReadOnlyItem()
{
    QFETCH(ByteVector, query);
    QFETCH(QString, queryWire);
    QFETCH(QString, simReading);
    QFETCH(QString, answer);
    QFETCH(Reading, reading);
    QFETCH(QByteArray, read);
    UnitSimProcess sim;
    QVERIFY(sim.start({"--units", "1"}));
    ProgramSide program;

    const auto answers = exchange(program, {query});
    QVERIFY(answers);
    QCOMPARE(answers->size(), 1);
    QCOMPARE(QString::fromLatin1(toHex(answers->first().bytes)), answer);
    QCOMPARE(readAnswer(reading, answers->first().bytes), read);

    QCOMPARE(sim.stop(SIGTERM), 0);
    const QList<Logged> logged = loggedAtUnit(sim.output());
    QVERIFY(!logged.isEmpty());
    QCOMPARE(logged.first().hex, queryWire);
    QCOMPARE(logged.first().simReading, simReading);
}

QTEST_GUILESS_MAIN(TestWireAgreement)
#include "tst_wireagreement.moc"
