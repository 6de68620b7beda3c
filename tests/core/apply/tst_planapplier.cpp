// The applier against fake units in the private network, each told how it
// takes its settings: the MAC checked right before a unit's settings and at
// its read-back, a unit that takes its settings late read again until it
// holds them, a unit moved by another's settings reported as collateral and
// found where it answers now, a shared address checked at the end, and a run
// ended at its time limit.

#include "FakeUnits.h"
#include "core/apply/ApplyReport.h"
#include "core/apply/PlanApplier.h"
#include "core/fleet/FleetReader.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace core;
using std::chrono::milliseconds;

namespace {

constexpr int RUN_LIMIT_MS = 30000;
constexpr milliseconds SHORT_SETTLE{300};
// What the protocol itself takes for one unit: a reading, seven settings
// 100 ms apart, a read-back.
constexpr milliseconds PROTOCOL_PER_UNIT{1500};

// Two decimal digits as the MAC's last byte reads them: unit 12 is
// 02-00-00-00-00-12.
MacAddress macOf(int k)
{
    return {2, 0, 0, 0, 0, std::uint8_t((k / 10) << 4 | (k % 10))};
}

QString macText(int k)
{
    return QString::fromStdString(formatMac(macOf(k)));
}

Ipv4Address addressOf(int k)
{
    return Ipv4Address(Octets{127, 0, 0, std::uint8_t(k)});
}

// Unit k at 127.0.0.k, named unitk, as the simulator starts its units.
FakeUnit fake(int k)
{
    FakeUnit unit;
    unit.address = addressOf(k);
    unit.mac = macOf(k);
    unit.settings.ntp = true;
    unit.settings.hostName = "unit" + std::to_string(k);
    unit.settings.ip = unit.address.octets();
    unit.settings.netmask = {255, 0, 0, 0};
    unit.settings.gateway = {127, 0, 0, 1};
    unit.settings.ntpServer = {127, 0, 0, 1};
    return unit;
}

PlanRow row(int k, std::optional<Text8> hostName, std::optional<int> ip = std::nullopt)
{
    PlanRow planRow;
    planRow.line = k;
    planRow.mac = macOf(k);
    planRow.hostName = std::move(hostName);
    if (ip)
        planRow.ip = addressOf(*ip).octets();
    return planRow;
}

// The fake units, the session beside them, and one run of a plan.
struct ApplyFixture {
    explicit ApplyFixture(std::vector<FakeUnit> fakes)
        : units(std::move(fakes))
    {
        session.openDeliveries();
        // Each setting message, and each answer, with the sockets the
        // sending endpoint had opened by then.
        QObject::connect(&session, &UnitSession::settingMessageSent, &session,
                         [this] { sockets.push_back({true, session.sendingEndpoint().socketsOpened()}); });
        QObject::connect(&session, &UnitSession::answerReceived, &session,
                         [this] { sockets.push_back({false, session.sendingEndpoint().socketsOpened()}); });
    }

    // A discovery and a reading of every unit that answered, as pellar-ctl
    // takes its inventory.
    bool takeInventory(std::size_t discoveryAnswers)
    {
        session.discoverUnits();
        const bool heard = QTest::qWaitFor([&] {
            std::size_t answers = 0;
            for (std::size_t row = 0; row < session.unitList().size(); ++row)
                answers += session.unitList().at(row).answerCount;
            return answers == discoveryAnswers;
        });
        FleetReader reader(session);
        QSignalSpy read(&reader, &FleetReader::finished);
        if (!heard || !reader.start() || !read.wait(RUN_LIMIT_MS))
            return false;
        inventory = reader.units();
        return true;
    }

    void plan(const std::vector<PlanRow> &rows, milliseconds settle)
    {
        applier = std::make_unique<PlanApplier>(session, planApplication(rows, inventory), inventory);
        applier->setSettle(settle);
        applier->setDiscoveryWait(milliseconds(300));
    }

    bool run()
    {
        QSignalSpy finished(applier.get(), &PlanApplier::finished);
        return applier->start() && finished.wait(RUN_LIMIT_MS) && finished.size() == 1;
    }

    QStringList results() const
    {
        QStringList texts;
        for (const PlannedUnit &planned : applier->plan().rows)
            texts << QString::fromStdString(planned.result.text());
        return texts;
    }

    ApplyReport report() const
    {
        return applyReport(applier->plan(), applier->inventory(), applier->collateral(),
                           applier->stoppedByCollateral());
    }

    // The setting messages that reached the units before the program's next
    // discovery: all it sent, as nothing can come after that it sent before.
    int settingsBeforeNextDiscovery()
    {
        const std::size_t before = units.arrivals().size();
        session.discoverUnits();
        if (!QTest::qWaitFor([&] {
                const auto &arrivals = units.arrivals();
                return std::any_of(arrivals.begin() + qsizetype(before), arrivals.end(),
                                   [](const FakeArrival &arrival) { return arrival.isDiscovery(); });
            }))
            return -1;
        const std::vector<FakeArrival> &arrivals = units.arrivals();
        int settings = 0;
        for (std::size_t index = 0; index < arrivals.size(); ++index) {
            if (index >= before && arrivals[index].isDiscovery())
                break;
            settings += arrivals[index].isSetting() ? 1 : 0;
        }
        return settings;
    }

    // Whether each setting message left from a socket opened for it, after
    // the one before it or the answers of the reading before it.
    bool eachSettingFromANewSocket() const
    {
        for (std::size_t index = 1; index < sockets.size(); ++index)
            if (sockets[index].first && sockets[index].second != sockets[index - 1].second + 1)
                return false;
        return true;
    }

    FakeUnits units;
    UnitSession session;
    std::vector<FleetUnit> inventory;
    std::unique_ptr<PlanApplier> applier;
    std::vector<std::pair<bool, std::uint64_t>> sockets; // setting message or answer, sockets opened
};

// How a unit is not what the inventory read, between the inventory and
// the run.
enum class Twist { MacReplaced, OtherMacAtNewAddress, TakesSettingsLate };

} // namespace

Q_DECLARE_METATYPE(Twist)
Q_DECLARE_METATYPE(core::Whereabouts)
Q_DECLARE_METATYPE(core::PlanRow)

class TestPlanApplier final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checksTheUnitAroundItsSettings_data();
    void checksTheUnitAroundItsSettings();
    void unitMovedByAnothersSettingsIsCollateral_data();
    void unitMovedByAnothersSettingsIsCollateral();
    void checksUnitsAtASharedAddress();
    void abandonEndsTheRunNow_data();
    void abandonEndsTheRunNow();
    void timeBoundGrowsWithThePlan();
    void whereNowTellsWhatTheSearchFound_data();
    void whereNowTellsWhatTheSearchFound();
};

void TestPlanApplier::checksTheUnitAroundItsSettings_data()
{
    QTest::addColumn<Twist>("twist");
    QTest::addColumn<PlanRow>("planRow");
    QTest::addColumn<int>("settleMs");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("settings"); // setting messages sent

    QTest::newRow("another MAC at its address before its settings: moved, nothing sent")
        << Twist::MacReplaced << row(11, "a") << int(SHORT_SETTLE.count())
        << "moved: 127.0.0.11 answers as " + macText(99) << 0;
    QTest::newRow("another MAC at the read-back address, holding what was sent: not verified")
        << Twist::OtherMacAtNewAddress << row(11, std::nullopt, 13) << int(SHORT_SETTLE.count())
        << "sent-not-verified: 127.0.0.13 answers as " + macText(99) << 7;
    QTest::newRow("a unit that takes its settings a second late: read again until it holds them")
        << Twist::TakesSettingsLate << row(11, "a") << int(PlanApplier::DEFAULT_SETTLE.count())
        << "applied: read back at 127.0.0.11" << 7;
}

void TestPlanApplier::checksTheUnitAroundItsSettings()
{
    QFETCH(Twist, twist);
    QFETCH(PlanRow, planRow);
    QFETCH(int, settleMs);
    QFETCH(QString, result);
    QFETCH(int, settings);
    ApplyFixture f({fake(11)});
    QVERIFY(f.takeInventory(1));
    switch (twist) {
    case Twist::MacReplaced: f.units.units[0].mac = macOf(99); break;
    case Twist::OtherMacAtNewAddress: {
        // Not in the inventory, it holds exactly what the row sends.
        FakeUnit other = fake(13);
        other.mac = macOf(99);
        other.settings.hostName = "unit11";
        other.ignoresSettings = true;
        f.units.units.push_back(other);
        break;
    }
    case Twist::TakesSettingsLate: f.units.units[0].takesAfter = milliseconds(1000); break;
    }
    f.plan({planRow}, milliseconds(settleMs));

    QVERIFY(f.run());

    QCOMPARE(f.results(), QStringList{result});
    QCOMPARE(f.settingsBeforeNextDiscovery(), settings);
    QVERIFY(f.eachSettingFromANewSocket());
    QCOMPARE(f.report().sent, std::size_t(settings > 0 ? 1 : 0));
    QVERIFY(f.report().changedUnasked.empty());
    QVERIFY(!f.session.conversationHeld());
}

void TestPlanApplier::unitMovedByAnothersSettingsIsCollateral_data()
{
    QTest::addColumn<bool>("inThePlan");
    QTest::newRow("its row not reached yet") << true;
    QTest::newRow("outside the plan") << false;
}

void TestPlanApplier::unitMovedByAnothersSettingsIsCollateral()
{
    QFETCH(bool, inThePlan);
    // Unit 12 takes every broadcast setting and moves to the address it is
    // given, though unit 11 holds it; a unicast there reaches unit 12.
    FakeUnit taker = fake(12);
    taker.takesEveryBroadcast = true;
    taker.moves = true;
    ApplyFixture f({taker, fake(11)});
    QVERIFY(f.takeInventory(2));
    std::vector<PlanRow> rows{row(11, "a")};
    if (inThePlan)
        rows.push_back(row(12, "b"));
    f.plan(rows, SHORT_SETTLE);

    QVERIFY(f.run());

    QStringList results{"sent-not-verified: 127.0.0.11 answers as " + macText(12)};
    const QString change = QStringLiteral("no answer at 127.0.0.12");
    if (inThePlan)
        results << "collateral: " + change + "; likely the settings sent to " + macText(11);
    QCOMPARE(f.results(), results);
    QCOMPARE(f.settingsBeforeNextDiscovery(), 7);
    const ApplyReport report = f.report();
    QVERIFY(report.stopped);
    QCOMPARE(report.sent, std::size_t(1));
    QCOMPARE(report.applied, std::size_t(0));
    QCOMPARE(report.changedUnasked.size(), std::size_t(1));
    const ChangedUnasked &changed = report.changedUnasked.front();
    QCOMPARE(formatMac(changed.mac), macText(12).toStdString());
    QCOMPARE(changed.row, inThePlan ? std::optional<std::size_t>(1) : std::nullopt);
    QCOMPARE(QString::fromStdString(changed.change), change);
    QCOMPARE(changed.likelyCause, std::optional(macOf(11)));
    QCOMPARE(changed.result.outcome, RowOutcome::Collateral);
    // Looked for after the stop: at unit 11's address, beside it.
    QCOMPARE(QString::fromStdString(changed.whereNow),
             macText(12) + " now answers at 127.0.0.11, beside " + macText(11));
}

void TestPlanApplier::checksUnitsAtASharedAddress()
{
    // Units 20 and 21 share 127.0.0.20; a reading there reaches unit 20,
    // which takes every broadcast setting and stays where it is.
    FakeUnit taker = fake(20);
    taker.takesEveryBroadcast = true;
    FakeUnit beside = fake(21);
    beside.address = addressOf(20);
    beside.settings.ip = addressOf(20).octets();
    ApplyFixture f({taker, beside, fake(11)});
    QVERIFY(f.takeInventory(3));
    f.plan({row(11, "a")}, SHORT_SETTLE);

    QVERIFY(f.run());

    QCOMPARE(f.results(), QStringList{"applied: read back at 127.0.0.11"});
    const ApplyReport report = f.report();
    QCOMPARE(report.changedUnasked.size(), std::size_t(1));
    const ChangedUnasked &changed = report.changedUnasked.front();
    QCOMPARE(formatMac(changed.mac), macText(20).toStdString());
    QVERIFY(!changed.row);
    QCOMPARE(QString::fromStdString(changed.result.text()),
             "collateral: hostname \"unit20\" -> \"a\", ip 127.0.0.20 -> 127.0.0.11; likely the settings sent to "
                 + macText(11));
    QCOMPARE(QString::fromStdString(changed.whereNow), macText(20) + " now answers at 127.0.0.20, one of 2 units there");
}

void TestPlanApplier::abandonEndsTheRunNow_data()
{
    QTest::addColumn<int>("atSetting"); // abandoned as this setting message leaves; 0: as the second row begins
    QTest::addColumn<QString>("secondResult");
    QTest::addColumn<int>("settings");

    QTest::newRow("before the second unit's reading") << 0 << "not-sent: the run's time limit" << 7;
    QTest::newRow("while the second unit's messages leave") << 9 << "sent-not-verified: the run's time limit" << 9;
}

void TestPlanApplier::abandonEndsTheRunNow()
{
    QFETCH(int, atSetting);
    QFETCH(QString, secondResult);
    QFETCH(int, settings);
    ApplyFixture f({fake(11), fake(12)});
    QVERIFY(f.takeInventory(2));
    f.plan({row(11, "a"), row(12, "b")}, SHORT_SETTLE);
    // From the event loop, as pellar-ctl abandons a run once its wait ends.
    const auto abandon = [&f] {
        QMetaObject::invokeMethod(
            f.applier.get(), [&f] { f.applier->abandon("the run's time limit"); }, Qt::QueuedConnection);
    };
    int sent = 0;
    if (atSetting == 0)
        QObject::connect(f.applier.get(), &PlanApplier::rowStarted, f.applier.get(), [&](std::size_t started) {
            if (started == 1)
                abandon();
        });
    else
        QObject::connect(&f.session, &UnitSession::settingMessageSent, f.applier.get(), [&] {
            if (++sent == atSetting)
                abandon();
        });

    QVERIFY(f.run());

    QCOMPARE(f.results(), (QStringList{"applied: read back at 127.0.0.11", secondResult}));
    QCOMPARE(f.applier->plan().rows[1].sent, atSetting > 0);
    QVERIFY(!f.applier->isRunning());
    QVERIFY(!f.session.conversationHeld());
    QCOMPARE(f.settingsBeforeNextDiscovery(), settings);
}

void TestPlanApplier::timeBoundGrowsWithThePlan()
{
    // As many units as the unit list holds: at the protocol's pace alone
    // they take some 27 hours, and the settling time comes on top.
    constexpr int UNITS = 65536;
    UnitSession session;
    ApplyPlan plan;
    plan.order.assign(UNITS, 0);
    PlanApplier applier(session, plan, {});
    QVERIFY(applier.timeBound() >= UNITS * (PROTOCOL_PER_UNIT + PlanApplier::DEFAULT_SETTLE));
    applier.setSettle(std::chrono::seconds(60));
    QVERIFY(applier.timeBound() >= UNITS * (PROTOCOL_PER_UNIT + std::chrono::seconds(60)));
}

void TestPlanApplier::whereNowTellsWhatTheSearchFound_data()
{
    QTest::addColumn<Whereabouts>("now");
    QTest::addColumn<QString>("text");

    const UnitPlace shared{addressOf(11), 1, 2, {}};
    QTest::newRow("no discovery could be sent")
        << Whereabouts{"Keine Route zum Host.", {}, {}, false}
        << macText(12) + " was not looked for after the run: Keine Route zum Host.";
    QTest::newRow("heard nowhere, beside an address several share")
        << Whereabouts{{}, {}, {shared}, false}
        << macText(12) + " answered no discovery and reading after the run; 2 units answer at 127.0.0.11, and it "
                         "may be one of them";
    // Interface 1 is loopback, the private network's only one.
    QTest::newRow("heard on two interfaces, named as there are several")
        << Whereabouts{{}, {{addressOf(11), 1, 1, {}}, {addressOf(11), 99, 2, {0}}}, {}, true}
        << macText(12) + " now answers at 127.0.0.11 on lo; and at 127.0.0.11 on 99, beside " + macText(11);
}

void TestPlanApplier::whereNowTellsWhatTheSearchFound()
{
    QFETCH(Whereabouts, now);
    QFETCH(QString, text);
    FleetUnit unit11;
    unit11.address = addressOf(11);
    unit11.answers[slotOf(SettingItem::Mac)] = ItemAnswer{SettingItem::Mac, macOf(11)};
    QCOMPARE(QString::fromStdString(whereNowText(macOf(12), now, {unit11})), text);
}

QTEST_GUILESS_MAIN(TestPlanApplier)
#include "tst_planapplier.moc"
