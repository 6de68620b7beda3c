// pellar-ctl set's check after sending, against simulated units in the
// private network: a unit that takes the change, refuses it, moves or stays
// behind; no check asked for or possible; and settings sent whose check
// cannot go out, after all seven messages or part way.

#include "CtlPrograms.h"
#include "CtlRun.h"
#include "SimUnits.h"
#include "UnitSimProcess.h"

#include <QJsonArray>
#include <QScopeGuard>
#include <QTest>

// Qt Test runs the private slots by name: a slot ending in _data fills the table that the slot
// without the ending is run with, once a row. The tests start a simulator of their own each time,
// so a unit that has moved or changed in one row is back at its start for the next. The unit under
// test is number 2, at 127.0.0.3.
class TestCtlVerification final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void verification_data();
    void verification();
    void sentButNotVerified_data();
    void sentButNotVerified();
    void sendingStopsPartWay();
};

// Runs once before the first test; a failure recorded here makes Qt Test leave out the tests
// themselves.
void TestCtlVerification::initTestCase()
{
    verifyCtlAndSimulatorBuilt();
}

void TestCtlVerification::verification_data()
{
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("verifiedAt");
    QTest::addColumn<QStringList>("differing");
    QTest::addColumn<QString>("outcome");

    // The differing names are compared in order: ntp comes before hostname here although the
    // options name them the other way round.
    QTest::newRow("a unit that refuses the change")
        << QStringList{"--ignore-settings", "2"} << QStringList{"--hostname", "newname", "--ntp", "off"} << 4
        << "differs"
        << "127.0.0.3" << QStringList{"ntp", "hostname"} << "differs";
    QTest::newRow("a unit that moves to its new address")
        << QStringList{"--moving", "2"} << QStringList{"--ip", "127.0.0.50"} << 0 << "passed"
        << "127.0.0.50" << QStringList{} << "verified";
    // Sent, yet nothing answers at the new address: not the "nothing sent"
    // of an incomplete first reading.
    QTest::newRow("a unit that stays at its old address")
        << QStringList{} << QStringList{"--ip", "127.0.0.50"} << 5 << "unanswered"
        << "127.0.0.50" << QStringList{} << "sent-not-verified";
    QTest::newRow("a unit that takes the change")
        << QStringList{} << QStringList{"--gateway", "127.0.0.9"} << 0 << "passed"
        << "127.0.0.3" << QStringList{} << "verified";
    // The unit ignores its settings here too, so a check would end with 4 as in the first row;
    // exit code 0 shows that none was made.
    QTest::newRow("--no-verify") << QStringList{"--ignore-settings", "2"}
                                 << QStringList{"--hostname", "newname", "--no-verify"} << 0 << "skipped" << QString()
                                 << QStringList{} << "sent-unchecked";
    QTest::newRow("DHCP on: the new address is unknown")
        << QStringList{} << QStringList{"--dhcp", "on"} << 0 << "skipped" << QString() << QStringList{}
        << "sent-unchecked";
}

void TestCtlVerification::verification()
{
    QFETCH(QStringList, simulator);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, status);
    QFETCH(QString, verifiedAt);
    QFETCH(QStringList, differing);
    QFETCH(QString, outcome);
    UnitSimProcess sim;
    QVERIFY(sim.start(QStringList{"--units", "2"} + simulator));

    const CtlResult result = runCtl(QStringList{"set", "127.0.0.3", "--json"} + options);

    QVERIFY2(result.exitCode == exitCode, result.said());
    // A row that changes a single option still counts seven messages, since the settings go out as
    // a full set.
    QVERIFY(result.json().value("sent").toBool());
    QCOMPARE(result.json().value("messages_sent").toInt(), 7);
    QCOMPARE(result.json().value("outcome").toString(), outcome);
    // The complaint has to be there exactly when the exit code is 5. The address in the text is
    // fixed, so another row that ends with 5 would need the same new address or a change here.
    QCOMPARE(result.errors.contains("not verified: no answer from 127.0.0.50"), exitCode == 5);
    const QJsonObject verification = result.json().value("verification").toObject();
    QCOMPARE(verification.value("status").toString(), status);
    QCOMPARE(verification.value("address").toString(), verifiedAt);
    QCOMPARE(texts(verification.value("differing").toArray()), differing);
    // A missing key would give an undefined value, whose isNull() is false, so a skipped check has
    // to write "read" as an explicit null.
    QCOMPARE(verification.value("read").isNull(), status == QLatin1String("skipped"));
    if (status == QLatin1String("skipped"))
        QVERIFY(!verification.value("reason").toString().isEmpty());
}

void TestCtlVerification::sentButNotVerified_data()
{
    QTest::addColumn<bool>("json");

    QTest::newRow("for people") << false;
    QTest::newRow("JSON") << true;
}

// The unit takes an address with no route to it: every setting left, and the
// reading after them fails to go out. A script must see "sent, not verified",
// not the socket failure that means nothing was sent.
void TestCtlVerification::sentButNotVerified()
{
    QFETCH(bool, json);
    // An address from a block reserved for documentation.
    const QString unreachable = QStringLiteral("203.0.113.5");
    UnitSimProcess sim;
    // The state file lets the test look at what the unit holds afterwards, apart from what the
    // program reports.
    QVERIFY(sim.startWithStateFile({"--units", "2"}));
    QStringList arguments{"set", "127.0.0.3", "--ip", unreachable};
    if (json)
        arguments << "--json";

    const CtlResult result = runCtl(arguments);

    QVERIFY2(result.exitCode == 5, result.said());
    // Counted on the simulator's side, so that it does not rest on the program's own
    // messages_sent.
    QCOMPARE(settingMessages(receivedUntilStopped(sim)).size(), 7);
    QCOMPARE(unitState(sim, 2).value("ip"), unreachable);
    const QString errors = QString::fromUtf8(result.errors);
    QVERIFY2(errors.startsWith(QStringLiteral("pellar-ctl: sent to 127.0.0.3, not verified: ")), result.said());
    // Takes all that follows the first "not verified: ", less the line end. The wording of the
    // failure is left open; it must not be empty, and the reports below have to repeat it exactly.
    const QString failure = errors.section(QStringLiteral("not verified: "), 1).trimmed();
    QVERIFY2(!failure.isEmpty(), result.said());
    if (json) {
        const QJsonObject report = result.json();
        QVERIFY(report.value("sent").toBool());
        QCOMPARE(report.value("messages_sent").toInt(), 7);
        QCOMPARE(report.value("asked").toObject().value("ip").toString(), unreachable);
        QCOMPARE(report.value("outcome").toString(), QStringLiteral("sent-not-verified"));
        const QJsonObject verification = report.value("verification").toObject();
        QCOMPARE(verification.value("status").toString(), QStringLiteral("failed"));
        QCOMPARE(verification.value("address").toString(), unreachable);
        QCOMPARE(verification.value("reason").toString(), failure);
        QVERIFY(verification.value("read").isNull());
    } else {
        // The form for people has to name the old and the new address, and to put the failed check
        // on the line right after the sending, with the same reason as on the error output.
        const QString output = QString::fromUtf8(result.output);
        QVERIFY2(output.contains(QStringLiteral("127.0.0.3 -> ") + unreachable), result.said());
        QVERIFY2(output.contains(QStringLiteral("Sent the seven setting messages.\nNot verified at ") + unreachable
                                 + QStringLiteral(": ") + failure + u'\n'),
                 result.said());
    }
}

// The way to 255.255.255.255 goes after the first setting message: DHCP on
// goes to the unit itself, the six after it are broadcasts. The discovery
// before them leaves through a bridge of the test's own that ends nowhere.
void TestCtlVerification::sendingStopsPartWay()
{
    // True for exit code 0 alone. QProcess::execute gives a negative number when ip cannot be
    // started or crashes, so a system without it ends in the skip below.
    const auto ip = [](const QStringList &arguments) { return QProcess::execute("ip", arguments) == 0; };
    if (!ip({"link", "add", "pellar-void", "type", "bridge"}))
        QSKIP("this network namespace cannot make a bridge");
    // As scripts/in-netns set them up, for the tests after this one.
    const auto restore = qScopeGuard([&] {
        // The guard stands before the checks that follow because a failing QVERIFY returns from
        // the function at once. Results are ignored: adding a route that was not yet deleted fails
        // and changes nothing. Deleting the bridge takes its address and routes along.
        ip({"link", "del", "pellar-void"});
        ip({"route", "add", "broadcast", "255.255.255.255", "dev", "lo", "src", "127.0.0.1", "table", "local"});
        ip({"route", "add", "255.255.255.255/32", "dev", "lo", "src", "127.0.0.1"});
    });
    QVERIFY(ip({"addr", "add", "10.9.9.1/24", "dev", "pellar-void"}));
    QVERIFY(ip({"link", "set", "pellar-void", "up"}));
    // The broadcast address has a route in the main table and another in the local table. Either
    // one left in place would still carry the six broadcasts to the simulator.
    QVERIFY(ip({"route", "del", "255.255.255.255/32", "dev", "lo"}));
    QVERIFY(ip({"route", "del", "broadcast", "255.255.255.255", "dev", "lo", "table", "local"}));
    UnitSimProcess sim;
    QVERIFY(sim.startWithStateFile({"--units", "2"}));

    const CtlResult result = runCtl({"set", "127.0.0.3", "--dhcp", "on", "--hostname", "half", "--json"});

    QVERIFY2(result.exitCode == 5, result.said());
    QCOMPARE(settingMessages(receivedUntilStopped(sim)).size(), 1);
    QCOMPARE(unitState(sim, 2).value("dhcp"), QStringLiteral("on"));
    // The name asked for was "half"; the unit keeps its first name because the hostname is among
    // the messages that did not get out.
    QCOMPARE(unitState(sim, 2).value("hostname"), QStringLiteral("unit2"));
    QVERIFY2(result.errors.startsWith("pellar-ctl: sent 1 of the seven setting messages to 127.0.0.3, not verified: "),
             result.said());
    const QJsonObject report = result.json();
    // One message out of seven already counts as sent: the unit has changed, so a script must not
    // take this for a run without effect.
    QVERIFY(report.value("sent").toBool());
    QCOMPARE(report.value("messages_sent").toInt(), 1);
    QCOMPARE(report.value("outcome").toString(), QStringLiteral("sent-not-verified"));
    const QJsonObject verification = report.value("verification").toObject();
    QCOMPARE(verification.value("status").toString(), QStringLiteral("failed"));
    // Unlike the failure after all seven messages, this one has no address to name, and the key
    // has to be there as an explicit null.
    QVERIFY(verification.value("address").isNull());
    QVERIFY(!verification.value("reason").toString().isEmpty());
}

// Gives the tests a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCtlVerification)
#include "tst_ctlverification.moc"
