// What applying a plan would do, decided from an inventory before anything
// is sent: which rows are found, refused or unchanged, and the order in which
// units give up and take addresses.

#include "core/apply/ApplyPlanning.h"
#include "core/settings/SettingValues.h"

#include <QTest>

namespace {

using core::RowOutcome;

// Unit k as the simulator starts it: at 10.0.0.k on interface 1, MAC
// 02-00-00-00-00-0k, netmask 255.255.255.0, host name unitk.
core::FleetUnit unit(int k)
{
    core::FleetUnit unit;
    // The same octets serve as the address the unit was found at and, below, as its Ip answer. The
    // cast to a byte limits k to 0 to 255.
    const core::Octets address{10, 0, 0, std::uint8_t(k)};
    unit.address = core::Ipv4Address(address);
    unit.interfaceIndex = 1;
    unit.name = "UNIT-" + std::to_string(k);
    // Stores each answer in the slot of its own item, so the order of the calls below does not
    // matter. Capturing by reference lets it fill the unit being built.
    const auto answer = [&unit](core::ItemAnswer value) { unit.answers[core::slotOf(value.item)] = value; };
    answer({core::SettingItem::Dhcp, false, 0});
    answer({core::SettingItem::Ntp, true, 1});
    answer({core::SettingItem::HostName, core::Text8("unit" + std::to_string(k))});
    answer({core::SettingItem::Gateway, core::Octets{10, 0, 0, 254}});
    answer({core::SettingItem::Netmask, core::Octets{255, 255, 255, 0}});
    answer({core::SettingItem::Ip, address});
    answer({core::SettingItem::Mac, core::MacAddress{2, 0, 0, 0, 0, std::uint8_t(k)}});
    answer({core::SettingItem::NtpServer, core::Octets{10, 0, 0, 254}});
    return unit;
}

// A plan row for unit k's MAC: "hostname=cam", "ip=10.0.0.9".
core::PlanRow row(int k, const QStringList &values = {})
{
    // Fields not named in values keep the defaults of PlanRow, so row(7) is a row with a line
    // number and a MAC only.
    core::PlanRow row;
    row.line = k + 1;
    // Same bytes as the Mac answer of unit(k). This is what ties a row to its unit, so the two
    // must change together.
    row.mac = core::MacAddress{2, 0, 0, 0, 0, std::uint8_t(k)};
    for (const QString &value : values) {
        const QString key = value.section(u'=', 0, 0);
        const std::string text = value.section(u'=', 1).toStdString();
        if (key == "hostname")
            row.hostName = text;
        else if (key == "ip")
            row.ip = core::strictDotted(text);
        else if (key == "netmask")
            row.netmask = core::strictDotted(text);
        else if (key == "dhcp")
            row.dhcp = core::onOffText(text);
    }
    return row;
}

// Unit i (from 0) of many: unit(1)'s settings at 10.0.(i / 250).(1 + i % 250),
// a host address of its netmask, MAC 02-00-00-00-(i / 256)-(i % 256).
core::Octets manyAddress(std::size_t i)
{
    return {10, 0, std::uint8_t(i / 250), std::uint8_t(1 + i % 250)};
}

core::MacAddress manyMac(std::size_t i)
{
    return {2, 0, 0, 0, std::uint8_t(i >> 8), std::uint8_t(i)};
}

core::FleetUnit manyUnit(std::size_t i)
{
    core::FleetUnit many = unit(1);
    many.address = core::Ipv4Address(manyAddress(i));
    many.answers[core::slotOf(core::SettingItem::Ip)] = core::ItemAnswer{core::SettingItem::Ip, manyAddress(i)};
    many.answers[core::slotOf(core::SettingItem::Mac)] = core::ItemAnswer{core::SettingItem::Mac, manyMac(i)};
    return many;
}

core::PlanRow moveRow(std::size_t unit, std::size_t toAddressOf)
{
    core::PlanRow row;
    row.mac = manyMac(unit);
    row.ip = manyAddress(toAddressOf);
    return row;
}

using Rows = std::vector<core::PlanRow>;
using Units = std::vector<core::FleetUnit>;

// Each row's outcome and, for refusals, a word of the reason: "refused:held".
QStringList outcomes(const core::ApplyPlan &plan)
{
    // Keeps the order of plan.rows, because the tests compare these texts with the expected ones
    // by position.
    QStringList texts;
    for (const core::PlannedUnit &planned : plan.rows)
        texts << QString::fromStdString(planned.result.text());
    return texts;
}

// Copies the sending order into the list type of the "order" column, as QCOMPARE wants the same
// type on both sides. The entries are positions in the plan's rows, not unit numbers.
QList<std::size_t> order(const core::ApplyPlan &plan)
{
    return QList<std::size_t>(plan.order.begin(), plan.order.end());
}

} // namespace

// QTest carries column values in QVariant, which has to know these types. The macro specialises a
// template of Qt's, so it stands at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Rows)
Q_DECLARE_METATYPE(Units)

class TestApplyPlanning final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decidesEachRow_data();
    void decidesEachRow();
    void ordersMoves_data();
    void ordersMoves();
    void showsChanges();
    void readsBackWhereTheUnitAnswers_data();
    void readsBackWhereTheUnitAnswers();
    void ordersLongChain_data();
    void ordersLongChain();
    void refusesLongCascade_data();
    void refusesLongCascade();
};

void TestApplyPlanning::decidesEachRow_data()
{
    QTest::addColumn<Units>("inventory");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QStringList>("expected"); // each row's result text starts so

    core::FleetUnit shared = unit(1);
    shared.discoveryAnswers = 2;
    core::FleetUnit partial = unit(2);
    partial.answers[core::slotOf(core::SettingItem::NtpServer)].reset();
    core::FleetUnit twice = unit(3);
    twice.address = core::Ipv4Address(core::Octets{10, 0, 0, 33});

    QTest::newRow("found, changed or not, and not found")
        << Units{unit(1), unit(2)} << Rows{row(1, {"hostname=cam"}), row(2, {"hostname=unit2"}), row(7)}
        << QStringList{"pending", "unchanged", "not-found"};
    QTest::newRow("a shared address refuses its unit, and names it for a MAC not found")
        << Units{shared, unit(2)} << Rows{row(1, {"hostname=cam"}), row(2, {"hostname=cam2"}), row(5)}
        << QStringList{"refused: 2 units answer at 10.0.0.1; a setting would reach one of them", "pending",
                       "not-found: 2 units answer at 10.0.0.1: it may be one"};
    QTest::newRow("a unit read in part") << Units{unit(1), partial} << Rows{row(2, {"hostname=cam"})}
                                         << QStringList{"refused: ntp_server did not answer"};
    QTest::newRow("one MAC at two addresses") << Units{unit(3), twice} << Rows{row(3, {"hostname=cam"})}
                                              << QStringList{"refused: the MAC answers at 10.0.0.3, 10.0.0.33"};
    QTest::newRow("an address held by a unit the plan leaves")
        << Units{unit(1), unit(2)} << Rows{row(1, {"ip=10.0.0.2"})}
        << QStringList{"refused: ip 10.0.0.2 is held by 02-00-00-00-00-02 (\"UNIT-2\"), which the plan does not"};
    // The holder has a row, but one that leaves its address as it is.
    QTest::newRow("an address held by a unit whose row changes only its host name")
        << Units{unit(1), unit(2)} << Rows{row(1, {"ip=10.0.0.2"}), row(2, {"hostname=cam2"})}
        << QStringList{"refused: ip 10.0.0.2 is held by 02-00-00-00-00-02 (\"UNIT-2\"), which the plan does not",
                       "pending"};
    QTest::newRow("an address held by a refused unit")
        << Units{unit(1), partial} << Rows{row(1, {"ip=10.0.0.2"}), row(2, {"ip=10.0.0.9"})}
        << QStringList{"refused: ip 10.0.0.2 is held by", "refused: ntp_server did not answer"};
    QTest::newRow("the network or broadcast address of the unit's own netmask")
        << Units{unit(1), unit(2)} << Rows{row(1, {"ip=10.0.0.0"}), row(2, {"ip=10.0.0.255"})}
        << QStringList{"refused: ip 10.0.0.0 is the network address of netmask 255.255.255.0",
                       "refused: ip 10.0.0.255 is the broadcast address of netmask 255.255.255.0"};
    QTest::newRow("a new netmask makes the address fit")
        << Units{unit(1)} << Rows{row(1, {"ip=10.0.0.255", "netmask=255.255.0.0"})} << QStringList{"pending"};
    QTest::newRow("an address the same unit holds on another link is free") << Units{
        unit(1), [] {
            core::FleetUnit other = unit(2);
            other.interfaceIndex = 2;
            return other;
        }()} << Rows{row(1, {"ip=10.0.0.2"})} << QStringList{"pending"};
}

void TestApplyPlanning::decidesEachRow()
{
    QFETCH(Units, inventory);
    QFETCH(Rows, rows);
    QFETCH(QStringList, expected);

    const QStringList got = outcomes(core::planApplication(rows, inventory));

    // Comes before the loop because the loop indexes both lists with the same i; a mismatch ends
    // the test here.
    QCOMPARE(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        QVERIFY2(got[i].startsWith(expected[i]), qPrintable(got[i]));
}

void TestApplyPlanning::ordersMoves_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QList<std::size_t>>("order"); // rows, in the order they are sent
    QTest::addColumn<QStringList>("refused");      // rows' result texts for those refused

    // The same three units that ordersMoves() plans against, so the cases may use k from 1 to 3.
    const Units three{unit(1), unit(2), unit(3)};
    // Positions 0 and 1 stand for units 3 and 1: without moves the rows are not sorted by unit.
    QTest::newRow("no move: the plan's order")
        << Rows{row(3, {"hostname=c"}), row(1, {"hostname=a"})} << QList<std::size_t>{0, 1} << QStringList{};
    QTest::newRow("a chain: each holder first")
        << Rows{row(1, {"ip=10.0.0.2"}), row(2, {"ip=10.0.0.3"}), row(3, {"ip=10.0.0.9"})}
        << QList<std::size_t>{2, 1, 0} << QStringList{};
    // Each unit waits for the address of the other, so neither can go first. The third row keeps
    // its position 2 in the order although the two before it drop out.
    QTest::newRow("a swap is refused, the rest goes")
        << Rows{row(1, {"ip=10.0.0.2"}), row(2, {"ip=10.0.0.1"}), row(3, {"hostname=c"})} << QList<std::size_t>{2}
        << QStringList{"refused: ip 10.0.0.2 is held by 02-00-00-00-00-02 (\"UNIT-2\"), which is to take an address "
                       "held in turn (a swap)",
                       "refused: ip 10.0.0.1 is held by 02-00-00-00-00-01 (\"UNIT-1\"), which is to take an address "
                       "held in turn (a swap)"};
    // Unit 1 wants the address of 2, 2 that of 3 and 3 that of 1. Nobody can start, so the order
    // is empty.
    QTest::newRow("a ring of three") << Rows{row(1, {"ip=10.0.0.2"}), row(2, {"ip=10.0.0.3"}), row(3, {"ip=10.0.0.1"})}
                                     << QList<std::size_t>{} << QStringList{"refused", "refused", "refused"};
}

void TestApplyPlanning::ordersMoves()
{
    QFETCH(Rows, rows);
    QFETCH(QList<std::size_t>, order);
    QFETCH(QStringList, refused);

    const core::ApplyPlan plan = core::planApplication(rows, Units{unit(1), unit(2), unit(3)});

    // The fetched variable hides the helper of the same name, hence the leading colons.
    QCOMPARE(::order(plan), order);
    QStringList refusedTexts;
    for (const QString &text : outcomes(plan))
        if (text.startsWith("refused"))
            refusedTexts << text;
    // Only refusals are collected, so entry i is the i-th refused row, not row i of the plan.
    QCOMPARE(refusedTexts.size(), refused.size());
    for (qsizetype i = 0; i < refused.size(); ++i)
        QVERIFY2(refusedTexts[i].startsWith(refused[i]), qPrintable(refusedTexts[i]));
}

void TestApplyPlanning::showsChanges()
{
    const core::ApplyPlan plan
        = core::planApplication(Rows{row(1, {"hostname=cam", "ip=10.0.0.7", "dhcp=off"})}, Units{unit(1)});

    const core::PlannedUnit &planned = plan.rows.front();
    QCOMPARE(QString::fromStdString(core::changesText(planned.before, planned.after, planned.changes)),
             QStringLiteral("hostname \"unit1\" -> \"cam\", ip 10.0.0.1 -> 10.0.0.7"));
}

void TestApplyPlanning::readsBackWhereTheUnitAnswers_data()
{
    QTest::addColumn<bool>("dhcpBefore");
    QTest::addColumn<bool>("dhcpAfter");
    QTest::addColumn<bool>("ipChanged");
    QTest::addColumn<QString>("readBack"); // empty: not read back

    // The unit answers at 10.0.0.50, which its DHCP server gave it; its own
    // ip setting is 10.0.0.1, the row's 10.0.0.7.
    QTest::newRow("fixed, ip kept: where it answers") << false << false << false << "10.0.0.50";
    QTest::newRow("fixed, ip changed: at the new ip") << false << false << true << "10.0.0.7";
    QTest::newRow("DHCP turned on, ip kept: not known") << false << true << false << "";
    QTest::newRow("DHCP turned on, ip changed: not known") << false << true << true << "";
    QTest::newRow("DHCP kept on, ip kept: where it answers") << true << true << false << "10.0.0.50";
    QTest::newRow("DHCP kept on, ip changed: where it answers") << true << true << true << "10.0.0.50";
    QTest::newRow("DHCP turned off, ip kept: where it answers") << true << false << false << "10.0.0.50";
    QTest::newRow("DHCP turned off, ip changed: at the new ip") << true << false << true << "10.0.0.7";
}

void TestApplyPlanning::readsBackWhereTheUnitAnswers()
{
    QFETCH(bool, dhcpBefore);
    QFETCH(bool, dhcpAfter);
    QFETCH(bool, ipChanged);
    QFETCH(QString, readBack);
    core::FleetUnit answering = unit(1);
    answering.address = core::Ipv4Address(core::Octets{10, 0, 0, 50});
    core::UnitSettings before = answering.settings();
    before.dhcp = dhcpBefore;
    core::UnitSettings after = before;
    after.dhcp = dhcpAfter;
    if (ipChanged)
        after.ip = {10, 0, 0, 7};

    const std::optional<core::Ipv4Address> at = core::readBackAddress(answering, before, after);

    QCOMPARE(at ? QString::fromStdString(at->text()) : QString(), readBack);
}

void TestApplyPlanning::ordersLongChain_data()
{
    QTest::addColumn<bool>("waitsForLater"); // each row for the row after it, or before it

    QTest::newRow("each unit takes the next one's address") << true;
    QTest::newRow("each unit takes the previous one's address") << false;
}

// A chain of thousands of moves, the last (or first) to a free address: all
// sent, each holder before the unit that takes its address.
void TestApplyPlanning::ordersLongChain()
{
    QFETCH(bool, waitsForLater);
    constexpr std::size_t MOVES = 3000;
    Units units;
    Rows rows;
    for (std::size_t i = 0; i < MOVES; ++i) {
        units.push_back(manyUnit(i));
        const std::size_t target = waitsForLater ? i + 1 : (i == 0 ? MOVES : i - 1);
        rows.push_back(moveRow(i, target));
    }

    const core::ApplyPlan plan = core::planApplication(rows, units);

    QList<std::size_t> expected;
    for (std::size_t i = 0; i < MOVES; ++i)
        expected << (waitsForLater ? MOVES - 1 - i : i);
    QCOMPARE(order(plan), expected);
}

void TestApplyPlanning::refusesLongCascade_data()
{
    QTest::addColumn<bool>("waitsForLater");

    QTest::newRow("each unit takes the next one's address") << true;
    QTest::newRow("each unit takes the previous one's address") << false;
}

// The chain's end is held by a unit that no row moves: every move is
// refused, each for the unit whose address it was to take.
void TestApplyPlanning::refusesLongCascade()
{
    QFETCH(bool, waitsForLater);
    constexpr std::size_t MOVES = 3000;
    // One unit more than the moves: the one at the chain's end, in no row
    // (the last unit, or the first).
    Units units;
    for (std::size_t i = 0; i <= MOVES; ++i)
        units.push_back(manyUnit(i));
    Rows rows;
    for (std::size_t i = 0; i < MOVES; ++i)
        rows.push_back(waitsForLater ? moveRow(i, i + 1) : moveRow(i + 1, i));

    const core::ApplyPlan plan = core::planApplication(rows, units);

    QVERIFY(plan.order.empty());
    for (std::size_t i = 0; i < MOVES; ++i) {
        const std::size_t holder = waitsForLater ? i + 1 : i;
        const QString expected
            = QStringLiteral("refused: ip %1 is held by %2 (\"UNIT-1\"), which the plan does not move away")
                  .arg(QString::fromStdString(core::dottedText(manyAddress(holder))),
                       QString::fromStdString(core::formatMac(manyMac(holder))));
        QCOMPARE(QString::fromStdString(plan.rows[i].result.text()), expected);
    }
}

QTEST_GUILESS_MAIN(TestApplyPlanning)
#include "tst_applyplanning.moc"
