// pellar-ctl get against simulated units in the private network: the eight
// settings as the unit holds them, those it leaves unanswered marked, and
// answers taken from the unit asked alone.

#include "CtlPrograms.h"
#include "CtlRun.h"
#include "SimUnits.h"
#include "TestBytes.h"
#include "UdpPeer.h"
#include "UnitSimProcess.h"
#include "core/message/UnitMessage.h"

#include <QJsonArray>
#include <QTest>

#include <vector>

namespace {

// The order matters: the rows where nothing answers compare this whole list with the "unanswered"
// array.
const QStringList ITEM_KEYS{"dhcp", "ntp", "hostname", "ip", "netmask", "gateway", "ntp_server", "mac"};

// A JSON value of a reading as the state file writes it.
QString stateText(const QJsonValue &value)
{
    // Switches such as dhcp come as an object with a member "on", which becomes "on" or "off";
    // other items are already text. A null has no text and gives an empty string.
    if (value.isObject())
        return value.toObject().value(QStringLiteral("on")).toBool() ? QStringLiteral("on") : QStringLiteral("off");
    return value.toString();
}

} // namespace

class TestCtlGet final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void getReadsWhatTheUnitHolds_data();
    void getReadsWhatTheUnitHolds();
    void getTakesAnswersFromTheUnitOnly();
};

void TestCtlGet::initTestCase()
{
    verifyCtlAndSimulatorBuilt();
}

// Exit status 0 needs only some of the items to be answered; 3 is for a unit that answers none.
void TestCtlGet::getReadsWhatTheUnitHolds_data()
{
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("unanswered");

    QTest::newRow("every item") << QStringList{"--units", "3"} << "127.0.0.3" << 0 << QStringList{};
    QTest::newRow("the NTP server left unanswered")
        << QStringList{"--units", "3", "--unanswered", "2:ntp-server"} << "127.0.0.3" << 0 << QStringList{"ntp_server"};
    // The options name the MAC first, but the expected list keeps the order of ITEM_KEYS.
    QTest::newRow("host name and MAC left unanswered")
        << QStringList{"--unanswered", "1:mac", "--unanswered", "1:hostname"} << "127.0.0.2" << 0
        << QStringList{"hostname", "mac"};
    QTest::newRow("a silent unit") << QStringList{"--units", "2", "--silent", "2"} << "127.0.0.3" << 3 << ITEM_KEYS;
    QTest::newRow("no unit there") << QStringList{"--units", "1"} << "127.0.0.9" << 3 << ITEM_KEYS;
}

void TestCtlGet::getReadsWhatTheUnitHolds()
{
    QFETCH(QStringList, simulator);
    QFETCH(QString, address);
    QFETCH(int, exitCode);
    QFETCH(QStringList, unanswered);
    UnitSimProcess sim;
    QVERIFY(sim.startWithStateFile(simulator));
    const int unit = address.section(u'.', 3).toInt() - 1;

    const CtlResult json = runCtl({"get", address, "--json"});
    const CtlResult people = runCtl({"get", address});

    QVERIFY2(json.exitCode == exitCode, json.said());
    QVERIFY2(people.exitCode == exitCode, people.said());
    const QJsonObject reading = json.json();
    QCOMPARE(reading.value("address").toString(), address);
    QCOMPARE(texts(reading.value("unanswered").toArray()), unanswered);
    const QJsonObject settings = reading.value("settings").toObject();
    // All eight keys have to be there even when unanswered, with null as their value.
    QCOMPARE(settings.keys().size(), ITEM_KEYS.size());
    const QHash<QString, QString> state = unitState(sim, unit);
    for (const QString &key : ITEM_KEYS) {
        if (unanswered.contains(key))
            QVERIFY2(settings.value(key).isNull(), qPrintable(key));
        else
            QCOMPARE(stateText(settings.value(key)), state.value(key));
    }
    // The output for people marks each unanswered item once, so the count has to agree with the
    // JSON list.
    QCOMPARE(people.output.count("(no answer)"), unanswered.size());
}

void TestCtlGet::getTakesAnswersFromTheUnitOnly()
{
    UnitSimProcess sim;
    QVERIFY(sim.start({"--units", "2"}));
    // Another sender answers all the while, as a unit that is not asked.
    const UdpPeer stranger("127.0.0.50");
    const std::vector<ByteVector> falseAnswers{hexBytes("7B 03 7D 69 6E 74 72 75 64 65 72 00"),
                                               hexBytes("7B 0C 7D 0A 09 09 09"), hexBytes("7B 01 7D 01")};
    // Started directly and not through runCtl(), because the stranger has to send while pellar-ctl
    // is still running.
    QProcess ctl;
    ctl.start(ctlPath(), {"get", "127.0.0.3", "--json"});
    // Needed before the loop: waitForFinished() also returns false for a process that never
    // started, and the loop would not end.
    QVERIFY(ctl.waitForStarted());
    // Each wait lasts at most 10 ms, so the false answers are sent again and again until
    // pellar-ctl ends, and some arrive while it is listening.
    while (!ctl.waitForFinished(10))
        for (const ByteVector &answer : falseAnswers)
            stranger.sendTo("127.0.0.1", core::LISTEN_PORT, answer);

    QCOMPARE(ctl.exitCode(), 0);
    const QJsonObject settings
        = QJsonDocument::fromJson(ctl.readAllStandardOutput()).object().value("settings").toObject();
    // The values are those of unit 2 itself; a false answer that was taken would show in one of
    // these settings.
    QCOMPARE(settings.value("hostname").toString(), QStringLiteral("unit2"));
    QCOMPARE(settings.value("ip").toString(), QStringLiteral("127.0.0.3"));
    QCOMPARE(stateText(settings.value("dhcp")), QStringLiteral("off"));
}

QTEST_GUILESS_MAIN(TestCtlGet)
#include "tst_ctlget.moc"
