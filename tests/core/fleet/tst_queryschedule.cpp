// When a reading of many units sends each query: every unit's own queries
// one pause apart, the units spread evenly within each pause.

#include "core/fleet/QuerySchedule.h"

#include <QTest>

using namespace core;
using namespace std::chrono_literals;

namespace {

using Items = std::vector<SettingItem>;
constexpr std::chrono::microseconds PAUSE = 50ms;
const Items EVERY_ITEM(QUERIED_ITEMS.begin(), QUERIED_ITEMS.end());

// "unit:item@ms" per query, in the order they are due.
QStringList texts(const std::vector<ScheduledQuery> &schedule)
{
    QStringList list;
    for (const ScheduledQuery &query : schedule)
        list << QStringLiteral("%1:%2@%3").arg(query.unit).arg(int(query.item)).arg(double(query.due.count()) / 1000.0);
    return list;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<Items>)

class TestQuerySchedule final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void schedule_data();
    void schedule();
    void thousandUnitsSpreadEvenly();
};

void TestQuerySchedule::schedule_data()
{
    QTest::addColumn<std::vector<Items>>("items");
    QTest::addColumn<QStringList>("expected");

    const auto hostName = SettingItem::HostName;
    const auto mac = SettingItem::Mac;
    const auto ntp = SettingItem::Ntp;
    QTest::newRow("one unit: its items one pause apart")
        << std::vector<Items>{EVERY_ITEM}
        << QStringList{"0:0@0", "0:1@50", "0:2@100", "0:3@150", "0:4@200", "0:5@250", "0:6@300", "0:7@350"};
    QTest::newRow("four units: a quarter pause apart within each slot")
        << std::vector<Items>{{hostName, mac}, {hostName, mac}, {hostName, mac}, {hostName, mac}}
        << QStringList{"0:2@0", "1:2@12.5", "2:2@25", "3:2@37.5", "0:6@50", "1:6@62.5", "2:6@75", "3:6@87.5"};
    // A second round asks each unit only what it lacks; a unit that lacks
    // nothing takes no place in the spread.
    QTest::newRow("a retry: different items per unit, units without any left out")
        << std::vector<Items>{{ntp, mac}, {}, {hostName}} << QStringList{"0:1@0", "2:2@25", "0:6@50"};
    QTest::newRow("nothing to ask") << std::vector<Items>{{}, {}} << QStringList{};
}

void TestQuerySchedule::schedule()
{
    QFETCH(std::vector<Items>, items);
    QTEST(texts(scheduleQueries(items, PAUSE)), "expected");
}

void TestQuerySchedule::thousandUnitsSpreadEvenly()
{
    constexpr std::size_t UNITS = 1000;
    const auto schedule = scheduleQueries(std::vector<Items>(UNITS, EVERY_ITEM), PAUSE);

    QCOMPARE(schedule.size(), UNITS * EVERY_ITEM.size());
    // Due in order, no two at once (a burst would fill the receive buffer
    // with their answers), and each unit's queries exactly a pause apart.
    std::vector<std::chrono::microseconds> firstDue(UNITS, -1us);
    for (std::size_t i = 0; i < schedule.size(); ++i) {
        const ScheduledQuery &query = schedule[i];
        if (i > 0)
            QVERIFY(schedule[i - 1].due < query.due);
        const auto slot = std::size_t(std::find(EVERY_ITEM.begin(), EVERY_ITEM.end(), query.item) - EVERY_ITEM.begin());
        if (slot == 0)
            firstDue[query.unit] = query.due;
        QCOMPARE(query.due - firstDue[query.unit], PAUSE * std::int64_t(slot));
    }
}

QTEST_GUILESS_MAIN(TestQuerySchedule)
#include "tst_queryschedule.moc"
