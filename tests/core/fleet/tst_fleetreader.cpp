// The reader of many units against simulated units in the private network:
// every unit read at once, answers taken from the unit they belong to, a
// shared address counted, and what did not answer asked once more; and the
// session's conversation, which it holds alone while it reads.

#include "TestDatagrams.h"
#include "UdpPeer.h"
#include "UnitListAnswers.h"
#include "UnitPortListener.h"
#include "UnitSimProcess.h"
#include "core/fleet/FleetReader.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace core;

namespace {

// Runs FleetReader on the units a UnitSession has found, mostly against a simulator process on
// loopback addresses. The order matters: the simulator starts, the session opens its deliveries
// and discovers, the test waits for the list to fill, and only then does the reader start. The
// reader works from the event loop and reports its end through finished, so the tests wait on that
// signal with a time limit. The last test uses a silent listener instead, to see whether queries
// go out and who holds the session's conversation.
constexpr int READING_LIMIT_MS = 10000;
constexpr int SEND_EVERY_MS = 10;

// "address name answers unanswered" per unit: unanswered as item numbers.
QStringList texts(const std::vector<FleetUnit> &units)
{
    QStringList list;
    for (const FleetUnit &unit : units) {
        QStringList missing;
        for (const SettingItem item : unit.unanswered())
            missing << QString::number(int(item));
        list << QStringLiteral("%1 %2 %3 [%4]")
                    .arg(QString::fromStdString(unit.address.text()), QString::fromLatin1(unit.name))
                    .arg(unit.discoveryAnswers)
                    .arg(missing.join(u','));
    }
    return list;
}

} // namespace

class TestFleetReader final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsEveryUnit_data();
    void readsEveryUnit();
    void logsAnswersWhenAsked_data();
    void logsAnswersWhenAsked();
    void cancelEndsTheReading();
    void readsOnlyWhileNobodyElseTalks();
};

void TestFleetReader::readsEveryUnit_data()
{
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<int>("answering"); // discovery answers
    QTest::addColumn<QStringList>("expected");
    // Counts the queries sent again, not the units: one item missing from the second unit and two
    // from the third make 3.
    QTest::addColumn<int>("retries");

    QTest::newRow("three units, every item")
        << QStringList{"--units", "3"} << 3
        << QStringList{"127.0.0.2 UNIT-1 1 []", "127.0.0.3 UNIT-2 1 []", "127.0.0.4 UNIT-3 1 []"} << 0;
    // Items by SettingItem: 2 host name, 6 MAC, 7 NTP server.
    QTest::newRow("items without answer, each asked once more")
        << QStringList{"--units",      "3",     "--unanswered", "2:ntp-server",
                       "--unanswered", "3:mac", "--unanswered", "3:hostname"}
        << 3 << QStringList{"127.0.0.2 UNIT-1 1 []", "127.0.0.3 UNIT-2 1 [7]", "127.0.0.4 UNIT-3 1 [2,6]"} << 3;
    // The third unit answers from the address of the first, so three discovery answers make two
    // entries and the first one counts 2.
    QTest::newRow("two units at one address: one reading, two answers counted")
        << QStringList{"--units", "3", "--at", "3:127.0.0.2"} << 3
        << QStringList{"127.0.0.2 UNIT-1 2 []", "127.0.0.3 UNIT-2 1 []"} << 0;
}

void TestFleetReader::readsEveryUnit()
{
    QFETCH(QStringList, simulator);
    QFETCH(int, answering);
    QFETCH(QStringList, expected);
    QFETCH(int, retries);
    UnitSimProcess sim;
    QVERIFY(sim.start(simulator));
    UnitSession session;
    session.openDeliveries();
    session.discoverUnits();
    // Waits for answers rather than entries: with a shared address the list could reach its two
    // entries before the third answer is in.
    QTRY_COMPARE(discoveryAnswers(session.unitList()), std::size_t(answering));

    FleetReader reader(session);
    QSignalSpy finished(&reader, &FleetReader::finished);
    // Another sender answers all the while, as a unit that is not asked.
    const UdpPeer stranger("127.0.0.50");
    const std::vector<std::uint8_t> falseAnswer{0x7B, 0x0C, 0x7D, 0x0A, 0x09, 0x09, 0x09};
    reader.start();
    QVERIFY(reader.isRunning());
    const QDeadlineTimer deadline(READING_LIMIT_MS);
    // Waiting also runs the event loop the reader depends on, so each turn sends one foreign
    // answer and then gives the reader up to 10 ms. The deadline ends the loop if finished never
    // comes.
    while (finished.isEmpty() && !deadline.hasExpired()) {
        stranger.sendTo("127.0.0.1", LISTEN_PORT, falseAnswer);
        finished.wait(SEND_EVERY_MS);
    }
    // Fails on 0, when the deadline passed, as well as on a second signal.
    QCOMPARE(finished.size(), 1);

    QCOMPARE(texts(reader.units()), expected);
    QCOMPARE(reader.retries(), std::size_t(retries));
    QVERIFY(!session.settingsOpen());
    // Each simulated unit reports its own address as a setting, so an answer booked to the wrong
    // unit shows as a mismatch. Units without that answer are left out.
    for (const FleetUnit &unit : reader.units())
        if (unit.answer(SettingItem::Ip))
            QCOMPARE(unit.settings().ip, unit.address.octets());
}

void TestFleetReader::logsAnswersWhenAsked_data()
{
    QTest::addColumn<bool>("logged");
    QTest::newRow("logged, as a window shows a reading") << true;
    QTest::newRow("not logged, as pellar-ctl reads") << false;
}

void TestFleetReader::logsAnswersWhenAsked()
{
    QFETCH(bool, logged);
    constexpr int UNITS = 2;
    UnitSimProcess sim;
    QVERIFY(sim.start({"--units", QString::number(UNITS)}));
    UnitSession session;
    session.openDeliveries();
    session.discoverUnits();
    QTRY_COMPARE(session.unitList().size(), std::size_t(UNITS));
    // Discovery may have logged rows of its own, so the checks below count from here.
    const std::size_t discoveryRows = session.eventLog().size();

    FleetReader reader(session);
    QSignalSpy finished(&reader, &FleetReader::finished);
    QSignalSpy taken(&reader, &FleetReader::answerTaken);
    reader.setAnswersLogged(logged);
    reader.start();
    QVERIFY(finished.wait(READING_LIMIT_MS));

    // One answer per unit and item: with the eight queried items, 2 * 8 = 16.
    const std::size_t answers = UNITS * QUERIED_ITEMS.size();
    // The signal comes for every answer in both rows; the flag decides only about the log.
    QCOMPARE(std::size_t(taken.size()), answers);
    QCOMPARE(session.eventLog().size() - discoveryRows, logged ? answers : 0);
    // Whatever arrives after the reading is logged as before it.
    const UdpPeer stranger("127.0.0.50");
    // A reading leaves the settings closed, so the test opens them itself before it waits for a
    // delivery.
    session.setSettingsOpen(true);
    QSignalSpy delivered(&session, &UnitSession::answerReceived);
    stranger.sendTo("127.0.0.1", LISTEN_PORT, {0x7B, 0x0C, 0x7D, 0x0A, 0x09, 0x09, 0x09});
    QVERIFY(delivered.wait(READING_LIMIT_MS));
    // The late answer was delivered and yet adds no row, so the difference is the same as before
    // it: 16 or 0.
    QCOMPARE(session.eventLog().size() - discoveryRows, logged ? answers : 0);
}

void TestFleetReader::cancelEndsTheReading()
{
    UnitSimProcess sim;
    QVERIFY(sim.start({"--units", "3"}));
    UnitSession session;
    session.openDeliveries();
    session.discoverUnits();
    QTRY_COMPARE(session.unitList().size(), std::size_t(3));

    FleetReader reader(session);
    QSignalSpy finished(&reader, &FleetReader::finished);
    reader.start();
    reader.cancel();
    // No event loop has run since start(), so finished must be emitted within cancel() itself.
    QCOMPARE(finished.size(), 1);
    QVERIFY(!reader.isRunning());
    QVERIFY(!session.settingsOpen());
    // The units stay listed after a cancel, even though their answers had no time to arrive.
    QCOMPARE(reader.units().size(), std::size_t(3));
    // A second cancel, with no reading under way, must be tolerated.
    reader.cancel();
}

void TestFleetReader::readsOnlyWhileNobodyElseTalks()
{
    // Takes the queries sent to the unit port and counts them without answering.
    UnitPortListener units;
    UnitSession session;
    // Puts one unit into the list directly, so no simulator or discovery is needed.
    session.handleDatagram(receivedFrom("127.0.0.3", UNIT_PORT, "7B C8 7D 55"));
    QCOMPARE(session.unitList().size(), std::size_t(1));
    const QObject dialog;
    QVERIFY(session.tryHoldConversation(&dialog));
    // Made after the dialog took hold, so that first change is not among those counted below.
    QSignalSpy changes(&session, &UnitSession::conversationHeldChanged);

    FleetReader reader(session);
    QSignalSpy finished(&reader, &FleetReader::finished);
    // A refused start must change nothing: the holder stays the dialog and the settings stay
    // closed.
    QVERIFY(!reader.start());
    QVERIFY(!reader.isRunning());
    QCOMPARE(session.conversationHolder(), &dialog);
    QVERIFY(!session.settingsOpen());
    // The queries of a start go out within it; none did.
    QCOMPARE(units.count(), 0);

    session.releaseConversation(&dialog);
    QVERIFY(reader.start());
    QCOMPARE(session.conversationHolder(), &reader);
    // The hold excludes both ways: while the reader has it, the dialog is turned away.
    QVERIFY(!session.tryHoldConversation(&dialog));
    QVERIFY(finished.wait(READING_LIMIT_MS)); // nobody answers: two rounds, then the end
    QVERIFY(units.count() > 0);
    QVERIFY(!session.conversationHeld());
    QCOMPARE(changes.size(), 3); // the dialog's release, the reader's hold and release
    QCOMPARE(changes.last().front().toBool(), false);

    // A reader that goes away while it reads lets go as well.
    auto gone = std::make_unique<FleetReader>(session);
    QVERIFY(gone->start());
    // Destroyed in the middle of a reading, with no event loop run in between, so the destructor
    // itself has to release the conversation and close the settings.
    gone.reset();
    QVERIFY(!session.conversationHeld());
    QVERIFY(!session.settingsOpen());
    // The spy watches the first reader only: its refused start emitted nothing and its one full
    // reading emitted once.
    QCOMPARE(finished.size(), 1);
}

QTEST_GUILESS_MAIN(TestFleetReader)
#include "tst_fleetreader.moc"
