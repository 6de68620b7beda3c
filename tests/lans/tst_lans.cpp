// The two test LANs of scripts/two-lans, seen from the program's namespace:
// a broadcast leaves by the interface it names and by no other, reaches every
// unit on that LAN and none on the other, and the answers come in on it. Runs
// once per unit set; each set brings its own rows.

#include "LanFixture.h"

#include <QTest>

using namespace lantest;

namespace {

const ByteVector DISCOVERY = hexBytes("7B C8 7D");

// The program's interfaces that have sent a unit message since.
QStringList sentSince(const std::vector<std::pair<std::string, std::uint64_t>> &before)
{
    QStringList interfaces;
    for (const auto &[interface, packets] : before) {
        if (unitMessagesSent(interface) != packets)
            interfaces << QString::fromStdString(interface);
    }
    return interfaces;
}

std::vector<std::pair<std::string, std::uint64_t>> sentNow()
{
    std::vector<std::pair<std::string, std::uint64_t>> counts;
    for (const char lan : {'a', 'b'})
        counts.emplace_back(lanInterface(lan), unitMessagesSent(lanInterface(lan)));
    return counts;
}

} // namespace

class TestLans final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void broadcastStaysOnItsLan_data();
    void broadcastStaysOnItsLan();
    void restartedUnitTakesNewArguments_data();
    void restartedUnitTakesNewArguments();
};

void TestLans::initTestCase()
{
    QVERIFY2(!unitsOnTheLans().empty(), "no units; run under scripts/two-lans");
}

void TestLans::broadcastStaysOnItsLan_data()
{
    QTest::addColumn<QString>("via");        // the interface named by IP_PKTINFO; empty: none
    QTest::addColumn<QStringList>("sentBy"); // the interfaces that anything left by
    QTest::addColumn<QStringList>("answers");

    const std::string a = lanInterface('a');
    const std::string b = lanInterface('b');
    const QString viaA = QString::fromStdString(a);
    const QString viaB = QString::fromStdString(b);
    const QStringList sentByA{viaA};
    const QStringList sentByB{viaB};

    if (unitSet() == QLatin1String("default")) {
        const QStringList unitA{answerText("10.0.1.5", "10.0.1.1", a, discoveryAnswer("UNIT-A5"))};
        QTest::newRow("via LAN B: both of its units, one by broadcast")
            << viaB << sentByB
            << QStringList{answerText("10.0.2.7", "10.0.2.1", b, discoveryAnswer("UNIT-B7")),
                           answerText("192.168.0.100", BROADCAST, b, discoveryAnswer("UNIT-B100"))};
        QTest::newRow("via LAN A: its one unit") << viaA << sentByA << unitA;
        QTest::newRow("no interface named: the default route's LAN A") << QString() << sentByA << unitA;
    } else if (unitSet() == QLatin1String("same-address")) {
        const QStringList unitA{answerText("10.0.9.9", BROADCAST, a, discoveryAnswer("UNIT-A9"))};
        QTest::newRow("via LAN A: the unit at 10.0.9.9 there") << viaA << sentByA << unitA;
        QTest::newRow("via LAN B: the unit at 10.0.9.9 there")
            << viaB << sentByB << QStringList{answerText("10.0.9.9", BROADCAST, b, discoveryAnswer("UNIT-B9"))};
        QTest::newRow("no interface named: the default route's LAN A") << QString() << sentByA << unitA;
    }
}

void TestLans::broadcastStaysOnItsLan()
{
    QFETCH(QString, via);
    QFETCH(QStringList, sentBy);
    QFETCH(QStringList, answers);
    const ProgramSide program;

    // Besides the broadcast, only the ARP replies to units that answer it may
    // leave meanwhile, and they leave by the same LAN: the answers of earlier
    // rows are all in, and no neighbour entry is old enough to be probed.
    const auto before = sentNow();
    program.send(via.toStdString(), BROADCAST, DISCOVERY);
    QCOMPARE(sentSince(before), sentBy);

    const auto arrived = program.answersUntilBarrier(unitsOnTheLans());
    QVERIFY2(arrived.missing.isEmpty(), qPrintable("no barrier answer from " + arrived.missing.join(", ")));
    answers.sort();
    QCOMPARE(arrived.answers, answers);
}

void TestLans::restartedUnitTakesNewArguments_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QStringList>("answers"); // to a discovery via LAN B, the unit renamed

    const std::string b = lanInterface('b');
    if (unitSet() == QLatin1String("default")) {
        QTest::newRow("unit answering by unicast")
            << "b7"
            << QStringList{answerText("10.0.2.7", "10.0.2.1", b, discoveryAnswer("RENAMED")),
                           answerText("192.168.0.100", BROADCAST, b, discoveryAnswer("UNIT-B100"))};
    } else if (unitSet() == QLatin1String("same-address")) {
        QTest::newRow("unit answering by broadcast")
            << "b9" << QStringList{answerText("10.0.9.9", BROADCAST, b, discoveryAnswer("RENAMED"))};
    }
}

void TestLans::restartedUnitTakesNewArguments()
{
    QFETCH(QString, unit);
    QFETCH(QStringList, answers);
    const ProgramSide program;

    QCOMPARE(unitHelper({"stop", unit}), 0);
    QCOMPARE(unitHelper({"start", unit, "--names", "RENAMED"}), 0);
    program.send(lanInterface('b'), BROADCAST, DISCOVERY);
    const auto arrived = program.answersUntilBarrier(unitsOnTheLans());
    // Back as it was, for whatever runs after this.
    QCOMPARE(unitHelper({"stop", unit}), 0);
    QCOMPARE(unitHelper({"start", unit}), 0);

    QVERIFY2(arrived.missing.isEmpty(), qPrintable("no barrier answer from " + arrived.missing.join(", ")));
    answers.sort();
    QCOMPARE(arrived.answers, answers);
}

QTEST_GUILESS_MAIN(TestLans)
#include "tst_lans.moc"
