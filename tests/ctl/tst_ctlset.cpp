// pellar-ctl set against simulated units in the private network: it changes
// only what it is given, with the seven messages the dialog sends for the
// same change, each from a new socket and 100 ms apart, where the units
// receive them; and it sends nothing after an incomplete reading.

#include "CtlPrograms.h"
#include "CtlRun.h"
#include "SimUnits.h"
#include "SocketTrace.h"
#include "TestBytes.h"
#include "UnitSimProcess.h"
#include "core/message/Ipv4.h"
#include "core/settings/SettingMessages.h"

#include <QTest>

#include <functional>

namespace {

using Change = std::function<void(core::UnitSettings &)>;

// Compared with the logged destination of a broadcast message; a message meant for the one unit is
// compared with "UNIT-2" instead.
const QString BROADCAST_TEXT = QStringLiteral("255.255.255.255");
// Sent 100 ms apart; the simulator stamps them after its own scheduling.
constexpr int SETTING_GAP_LOWER_BOUND_MS = 90;

// Eight-bit text as the state file writes it: \xNN outside printable ASCII.
QString stateEscaped(const core::Text8 &text)
{
    // Works byte by byte, since the name is eight-bit text and not UTF-8. An ü held as the byte FC
    // becomes \xFC, and a line feed becomes \x0A, the padding keeping two digits. Only the digits
    // are upper-cased, not the x.
    QString escaped;
    for (const char character : text) {
        // Where char is signed, bytes from 0x80 up are negative; without the cast, their
        // hexadecimal text would come out wrong.
        const auto byte = static_cast<unsigned char>(character);
        // The backslash is escaped although printable, so that one in a name cannot be read as the
        // start of an escape.
        if (byte < 0x20 || byte > 0x7E || character == '\\' || character == '"')
            escaped += QStringLiteral("\\x") + QString::number(byte, 16).rightJustified(2, u'0').toUpper();
        else
            escaped += QLatin1Char(character);
    }
    return escaped;
}

} // namespace

// Lets a test table column hold the function. It stands outside the unnamed namespace because the
// macro specializes a Qt template, which must be done at global scope.
Q_DECLARE_METATYPE(Change)

class TestCtlSet final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void setChangesOnlyWhatIsGiven_data();
    void setChangesOnlyWhatIsGiven();
    void setRefusesAfterAnIncompleteReading_data();
    void setRefusesAfterAnIncompleteReading();
};

// Qt Test runs this once before the other tests, and a failure here skips them all.
void TestCtlSet::initTestCase()
{
    verifyCtlAndSimulatorBuilt();
}

// Each row gives a change twice: as command-line options and as a function that makes the same
// change to the unit's start settings. An empty third column leaves the row to the core's messages
// alone.
void TestCtlSet::setChangesOnlyWhatIsGiven_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<Change>("change");
    // The messages written out, so that a fault in the core's builder, which
    // makes the expected messages of the other rows, cannot pass unseen.
    QTest::addColumn<QStringList>("literally");

    // Only the host name message carries something new. The other six repeat the unit's start
    // settings, because a set sends all seven even when one field changes.
    QTest::newRow("host name") << QStringList{"--hostname", "newname"}
                               << Change([](core::UnitSettings &s) { s.hostName = "newname"; })
                               << QStringList{"7B 01 7D 00",
                                              "7B 02 7D 01",
                                              "7B 03 7D 6E 65 77 6E 61 6D 65 00",
                                              "7B 0A 7D 7F 00 00 01",
                                              "7B 0B 7D FF 00 00 00",
                                              "7B 0C 7D 7F 00 00 03",
                                              "7B 0E 7D 7F 00 00 01"};
    QTest::newRow("NTP off") << QStringList{"--ntp", "off"} << Change([](core::UnitSettings &s) { s.ntp = false; })
                             << QStringList{};
    QTest::newRow("netmask and gateway") << QStringList{"--netmask", "255.255.0.0", "--gateway", "127.0.0.9"}
                                         << Change([](core::UnitSettings &s) {
                                                s.netmask = {255, 255, 0, 0};
                                                s.gateway = {127, 0, 0, 9};
                                            })
                                         << QStringList{};
    QTest::newRow("a Latin-1 host name") << QStringList{"--hostname", QString::fromUtf8("Grüße")}
                                         << Change([](core::UnitSettings &s) {
                                                // The literal is split because a hexadecimal escape
                                                // takes every hex digit that follows: "\xDFe" in one
                                                // piece would swallow the e.
                                                s.hostName = "Gr\xFC\xDF"
                                                             "e";
                                            })
                                         << QStringList{};
    QTest::newRow("DHCP on, sent to the unit")
        << QStringList{"--dhcp", "on"} << Change([](core::UnitSettings &s) { s.dhcp = true; }) << QStringList{};
}

// Checks one run from three sides: the datagrams the simulator received, the sends in the
// command's trace, and the state the units hold afterwards.
void TestCtlSet::setChangesOnlyWhatIsGiven()
{
    QFETCH(QStringList, options);
    QFETCH(Change, change);
    QFETCH(QStringList, literally);
    UnitSimProcess sim;
    QVERIFY(sim.startWithStateFile({"--units", "3"}));
    const QHash<QString, QString> before1 = unitState(sim, 1);
    const QHash<QString, QString> before3 = unitState(sim, 3);
    // Starts from everything unit 2 holds and applies the row's change, so a field altered unasked
    // shows up as a difference.
    core::UnitSettings expected = startSettings(2);
    change(expected);

    const TracedCtl traced = runCtlTraced(QStringList{"set", "127.0.0.3"} + options);
    const CtlResult &result = traced.ctl;

    QVERIFY2(result.exitCode == 0, result.said());
    const QList<Received> received = receivedUntilStopped(sim);
    // Drops the queries of the readings, which arrive in the same log. This picks from received
    // datagrams, while core::settingMessages below builds messages from settings.
    const QList<Received> settings = settingMessages(received);
    // The dialog sends the same for the same change: the core's seven messages.
    QStringList wanted, got, destinations, wantedDestinations;
    for (const core::SettingMessage &message : core::settingMessages(expected)) {
        wanted << QString::fromLatin1(toHex(message.bytes));
        wantedDestinations << (message.destination == core::Destination::Target ? "UNIT-2" : BROADCAST_TEXT);
    }
    for (const Received &datagram : settings) {
        got << datagram.hex;
        destinations << datagram.to;
    }
    // Compares the lists whole, so a missing, repeated or reordered message fails as well as a
    // wrong one.
    QCOMPARE(got, wanted);
    if (!literally.isEmpty())
        QCOMPARE(got, literally);
    QCOMPARE(destinations, wantedDestinations);
    // A new socket for each.
    const std::vector<TracedSend> tracedSent = tracedSettings(traced);
    // The sizes must match first: with an empty trace the loop below would check nothing and pass.
    QCOMPARE(tracedSent.size(), std::size_t(settings.size()));
    for (std::size_t i = 0; i < tracedSent.size(); ++i)
        QVERIFY2(tracedSent[i].fromNewSocket, qPrintable(QStringLiteral("setting message %1").arg(i + 1)));
    // Compares each message with the one before it, so seven messages give six gaps.
    for (qsizetype i = 1; i < settings.size(); ++i)
        QVERIFY2(settings[i - 1].at.msecsTo(settings[i].at) >= SETTING_GAP_LOWER_BOUND_MS,
                 qPrintable(QStringLiteral("%1 ms").arg(settings[i - 1].at.msecsTo(settings[i].at))));

    // The unit holds what was asked and the others are as they were.
    const QHash<QString, QString> state = unitState(sim, 2);
    // The file holds escaped text, so Grüße is looked for as Gr\xFC\xDFe.
    QCOMPARE(state.value("hostname"), stateEscaped(expected.hostName));
    QCOMPARE(state.value("ntp"), expected.ntp ? "on" : "off");
    QCOMPARE(state.value("dhcp"), expected.dhcp ? "on" : "off");
    QCOMPARE(state.value("netmask"), QString::fromStdString(core::dottedText(expected.netmask)));
    QCOMPARE(state.value("gateway"), QString::fromStdString(core::dottedText(expected.gateway)));
    // No row changes the address or the NTP server, so both are fixed here, also for the row that
    // turns DHCP on.
    QCOMPARE(state.value("ip"), QStringLiteral("127.0.0.3"));
    QCOMPARE(state.value("ntp_server"), QStringLiteral("127.0.0.1"));
    QCOMPARE(unitState(sim, 1), before1);
    QCOMPARE(unitState(sim, 3), before3);
}

void TestCtlSet::setRefusesAfterAnIncompleteReading_data()
{
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("complaint");

    QTest::newRow("gateway unanswered") << QStringList{"--unanswered", "2:gateway"} << 3 << "Gateway did not answer";
    QTest::newRow("DHCP and NTP unanswered")
        << QStringList{"--unanswered", "2:dhcp", "--unanswered", "2:ntp"} << 3 << "DHCP and NTP did not answer";
    // The complaint is searched for within the error output, so the names given here may be just
    // the start of a longer list.
    QTest::newRow("a silent unit") << QStringList{"--silent", "2"} << 3 << "DHCP, NTP, Host name";
    // The MAC address is never sent, so a reading without it is enough.
    QTest::newRow("MAC unanswered: sent") << QStringList{"--unanswered", "2:mac"} << 0 << QString();
}

// A set sends all seven settings, so one left unanswered has no known value to send. The exit code
// decides what is expected: 0 means the change went through, anything else that the unit was left
// alone.
void TestCtlSet::setRefusesAfterAnIncompleteReading()
{
    QFETCH(QStringList, simulator);
    QFETCH(int, exitCode);
    QFETCH(QString, complaint);
    UnitSimProcess sim;
    QVERIFY(sim.startWithStateFile(QStringList{"--units", "2"} + simulator));

    const CtlResult result = runCtl({"set", "127.0.0.3", "--hostname", "newname"});

    QVERIFY2(result.exitCode == exitCode, result.said());
    QVERIFY2(result.errors.contains(complaint.toUtf8()), result.said());
    const qsizetype sent = settingMessages(receivedUntilStopped(sim)).size();
    // All seven or none: a refusal after part of the settings had gone out would fail here.
    QCOMPARE(sent, exitCode == 0 ? 7 : 0);
    QCOMPARE(unitState(sim, 2).value("hostname"), exitCode == 0 ? "newname" : "unit2");
}

QTEST_GUILESS_MAIN(TestCtlSet)
#include "tst_ctlset.moc"
