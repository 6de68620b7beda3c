/*
 * Feeds answers to the list of units and checks which rows they make, in what order and with what
 * counts. A unit is known by its address and interface together: the first answer adds a row and
 * fixes its ports, and later ones only raise its count. add() returns true just when it made a new
 * row, so false covers both a repeat and a unit turned away by a full list. Clearing forgets the
 * rows and the count of those turned away.
 */
#include "core/session/UnitList.h"

#include <QTest>

using namespace core;

namespace {

// The text must be a valid dotted address, because the result of parsing is used unchecked. The
// local port is the same for each unit and is not part of what the tests compare.
ListedUnit unit(const char *dotted, std::uint16_t sourcePort, unsigned interfaceIndex = 0)
{
    return {Ipv4Address(*parseDotted(dotted)), sourcePort, 33333, interfaceIndex};
}

} // namespace

class TestUnitList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachUnitOnce_data();
    void eachUnitOnce();
    void clearedListStartsOver();
    void aFullListCountsWhatItTurnsAway();
};

void TestUnitList::eachUnitOnce_data()
{
    QTest::addColumn<QList<ListedUnit>>("answers");
    QTest::addColumn<QStringList>("listed"); // address:source port@interface*answers

    QTest::newRow("two units in order of their answers") << QList{unit("10.0.0.5", 4000), unit("10.0.0.7", 4001)}
                                                         << QStringList{"10.0.0.5:4000@0*1", "10.0.0.7:4001@0*1"};
    // The second answer comes from port 5000, but the row stays at 4000 with a count of 2.
    QTest::newRow("a repeat answer keeps the first ports and counts")
        << QList{unit("10.0.0.5", 4000), unit("10.0.0.5", 5000)} << QStringList{"10.0.0.5:4000@0*2"};
    QTest::newRow("addresses compared whole")
        << QList{unit("10.0.0.5", 1), unit("10.0.0.50", 2)} << QStringList{"10.0.0.5:1@0*1", "10.0.0.50:2@0*1"};
    // The third answer has a new source port but the address and interface of the first, so it
    // counts there: two answers at interface 3 and one at interface 4.
    QTest::newRow("the same address on two interfaces is two units")
        << QList{unit("10.0.9.9", 1, 3), unit("10.0.9.9", 1, 4), unit("10.0.9.9", 2, 3)}
        << QStringList{"10.0.9.9:1@3*2", "10.0.9.9:1@4*1"};
}

void TestUnitList::eachUnitOnce()
{
    QFETCH(QList<ListedUnit>, answers);
    UnitList list;
    QStringList listed;
    for (const ListedUnit &answer : answers)
        list.add(answer);
    for (std::size_t row = 0; row < list.size(); ++row) {
        const ListedUnit &each = list.at(row);
        listed << QStringLiteral("%1:%2@%3*%4")
                      .arg(QString::fromStdString(each.address.text()))
                      .arg(each.sourcePort)
                      .arg(each.interfaceIndex)
                      .arg(each.answerCount);
    }
    QTEST(listed, "listed");
}

void TestUnitList::clearedListStartsOver()
{
    UnitList list;
    QVERIFY(list.add(unit("10.0.0.5", 1)));
    QVERIFY(!list.add(unit("10.0.0.5", 1)));
    const Ipv4Address address(*parseDotted("10.0.0.5"));
    QCOMPARE(list.find(address, 0)->answerCount, 2u);
    // The same address on interface 1 is not found, because a lookup needs both parts to match.
    QCOMPARE(list.find(address, 1), nullptr);
    list.clear();
    QVERIFY(list.empty());
    QCOMPARE(list.find(address, 0), nullptr);
    QVERIFY(list.add(unit("10.0.0.5", 2)));
    // The port is now 2 and the count 1, so nothing of the row from before the clearing has been
    // carried over.
    QCOMPARE(list.at(0).sourcePort, 2);
    QCOMPARE(list.at(0).answerCount, 1u);
}

void TestUnitList::aFullListCountsWhatItTurnsAway()
{
    // With room for two, the third and fourth units are turned away and leave the rows as they
    // are.
    UnitList list(2);
    QVERIFY(list.add(unit("10.0.0.1", 1)));
    QVERIFY(list.add(unit("10.0.0.2", 1)));
    QVERIFY(!list.add(unit("10.0.0.3", 1)));
    QVERIFY(!list.add(unit("10.0.0.4", 1)));
    // A listed unit's answer is no newcomer; an unlisted one's counts again.
    QVERIFY(!list.add(unit("10.0.0.1", 2)));
    QVERIFY(!list.add(unit("10.0.0.3", 1)));
    QCOMPARE(list.size(), std::size_t(2));
    QCOMPARE(list.overflowCount(), std::uint64_t(3));
    QCOMPARE(list.at(1).address.text(), std::string("10.0.0.2"));

    list.clear();
    QCOMPARE(list.overflowCount(), std::uint64_t(0));
    // Clearing also frees the room, so a unit turned away before can now be listed, and takes row
    // 0.
    QVERIFY(list.add(unit("10.0.0.3", 1)));
    QCOMPARE(list.at(0).address.text(), std::string("10.0.0.3"));
}

QTEST_GUILESS_MAIN(TestUnitList)
#include "tst_unitlist.moc"
