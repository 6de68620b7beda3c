// The units window's edits planned away from the UI thread: the plan comes
// back on the thread that asked, as planApplication makes it from the units
// in the inventory's order; one planning at a time; and a planner that goes
// while it plans waits for its thread and delivers nothing.

#include "core/units/PreviewPlanner.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace core;

namespace {

// Unit k at 10.0.(k / 250).(1 + k % 250), MAC 02-00-00-00-(k / 256)-(k % 256).
Octets addressOf(std::size_t k)
{
    return {10, 0, std::uint8_t(k / 250), std::uint8_t(1 + k % 250)};
}

MacAddress macOf(std::size_t k)
{
    return {2, 0, 0, 0, std::uint8_t(k >> 8), std::uint8_t(k)};
}

FleetUnit unitRead(std::size_t k)
{
    FleetUnit unit;
    unit.address = Ipv4Address(addressOf(k));
    unit.interfaceIndex = 1;
    const auto answer = [&unit](ItemAnswer value) { unit.answers[slotOf(value.item)] = value; };
    answer({SettingItem::Dhcp, false, 0});
    answer({SettingItem::Ntp, false, 0});
    answer({SettingItem::HostName, Text8("unit")});
    answer({SettingItem::Gateway, Octets{10, 0, 255, 254}});
    answer({SettingItem::Netmask, Octets{255, 255, 0, 0}});
    answer({SettingItem::Ip, addressOf(k)});
    answer({SettingItem::Mac, macOf(k)});
    answer({SettingItem::NtpServer, Octets{10, 0, 255, 254}});
    return unit;
}

// Unit k takes unit k+1's address, the last of `count` a free one.
std::vector<PlanRow> chain(std::size_t count)
{
    std::vector<PlanRow> rows(count);
    for (std::size_t k = 0; k < count; ++k) {
        rows[k].mac = macOf(k);
        rows[k].ip = addressOf(k + 1);
    }
    return rows;
}

} // namespace

class TestPreviewPlanner final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deliversPlanOnAskingThread();
    void destroyedWhilePlanning();
};

void TestPreviewPlanner::deliversPlanOnAskingThread()
{
    // As read: the last MAC first.
    const std::vector<FleetUnit> asRead{unitRead(2), unitRead(1), unitRead(0)};
    const std::vector<PlanRow> rows = chain(3);
    PreviewPlanner planner;
    QThread *deliveredOn = nullptr;
    connect(&planner, &PreviewPlanner::planned, &planner, [&deliveredOn] { deliveredOn = QThread::currentThread(); });
    QSignalSpy planned(&planner, &PreviewPlanner::planned);

    QVERIFY(planner.start(rows, asRead));
    QVERIFY(planner.isPlanning());
    QVERIFY(!planner.start(rows, asRead));
    QVERIFY(planned.wait());

    QCOMPARE(deliveredOn, QThread::currentThread());
    QVERIFY(!planner.isPlanning());
    const PreviewPlanner::Planned result = planner.take();
    QCOMPARE(result.inventory.size(), std::size_t(3));
    for (std::size_t k = 0; k < 3; ++k)
        QCOMPARE(result.inventory[k].mac(), std::optional(macOf(k)));
    QCOMPARE(result.plan.order, (std::vector<std::size_t>{2, 1, 0}));
    QCOMPARE(result.rows.size(), rows.size());
    QCOMPARE(result.preview.size(), std::size_t(3));
    QCOMPARE(result.preview.front().mac, macOf(2));
    QCOMPARE(result.preview.front().sendingPlace, std::size_t(1));
    QCOMPARE(planned.size(), 1);
}

void TestPreviewPlanner::destroyedWhilePlanning()
{
    constexpr std::size_t UNITS = 20'000;
    std::vector<FleetUnit> units;
    for (std::size_t k = 0; k < UNITS; ++k)
        units.push_back(unitRead(k));
    bool delivered = false;
    {
        PreviewPlanner planner;
        connect(&planner, &PreviewPlanner::planned, [&delivered] { delivered = true; });
        QVERIFY(planner.start(chain(UNITS), std::move(units)));
    }
    QCoreApplication::processEvents();
    QVERIFY(!delivered);
}

QTEST_GUILESS_MAIN(TestPreviewPlanner)
#include "tst_previewplanner.moc"
