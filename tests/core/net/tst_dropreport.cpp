// The report of dropped datagrams on standard error: one line for each look
// that finds the total grown, none while it stands still.

#include "core/net/DropReport.h"
#include "core/net/DroppedDatagrams.h"

#include <QTest>

#include <cstdint>

using core::DropReport;

class TestDropReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linesAtLooks_data();
    void linesAtLooks();
    void theTimerLooks();
};

void TestDropReport::linesAtLooks_data()
{
    QTest::addColumn<QList<quint64>>("totals"); // the total at each look
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("nothing dropped") << QList<quint64>{0, 0, 0} << QStringList{};
    QTest::newRow("one line per grown look")
        << QList<quint64>{0, 3, 3, 3, 5}
        << QStringList{"pellar-udp: 3 messages dropped", "pellar-udp: 5 messages dropped"};
    QTest::newRow("one message") << QList<quint64>{1} << QStringList{"pellar-udp: 1 message dropped"};
    QTest::newRow("growing at every look")
        << QList<quint64>{100, 200, 300}
        << QStringList{"pellar-udp: 100 messages dropped", "pellar-udp: 200 messages dropped",
                       "pellar-udp: 300 messages dropped"};
    // A new listening socket counts from zero again; its drops are reported
    // from there, not only once the old total is passed.
    QTest::newRow("after a new socket") << QList<quint64>{
        50, 2, 4} << QStringList{"pellar-udp: 50 messages dropped", "pellar-udp: 4 messages dropped"};
}

void TestDropReport::linesAtLooks()
{
    QFETCH(QList<quint64>, totals);
    qsizetype look = 0;
    QStringList lines;
    DropReport report([&] { return std::uint64_t(totals[look]); }, [&](const QString &line) { lines << line; });
    for (look = 0; look < totals.size(); ++look)
        report.look();
    QTEST(lines, "lines");
}

void TestDropReport::theTimerLooks()
{
    std::uint64_t total = 7;
    QStringList lines;
    const DropReport report([&] { return total; }, [&](const QString &line) { lines << line; });
    QTRY_COMPARE_WITH_TIMEOUT(lines, QStringList{"pellar-udp: 7 messages dropped"}, 5000);
    total = 9;
    QTRY_COMPARE_WITH_TIMEOUT(lines.size(), 2, 5000);
}

QTEST_GUILESS_MAIN(TestDropReport)
#include "tst_dropreport.moc"
