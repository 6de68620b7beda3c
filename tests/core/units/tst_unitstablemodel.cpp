// The units window's table without a window: rows as readings stream in,
// numeric sorting and the filter through a sort proxy, the marks against the
// previous reading, and edits under the settings dialog's rules.

#include "core/settings/SettingTable.h"
#include "core/units/UnitsTableModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTest>

using namespace core;
using Model = UnitsTableModel;

namespace {

// Drives a UnitsTableModel as a reading would and checks what its cells, roles and signals say.
// unitRead builds a fully answered unit, a test changes or drops some of its answers, and read
// passes the units through readingStarted, unitUpdated and readingFinished, in that order. Cells
// are then read back directly or through a sort and filter proxy. Repeated calls of read on one
// model show what carries over from one reading to the next: marks, gone rows and edits.
const Octets MASK24{255, 255, 255, 0};

// A unit that answered every item; the last MAC byte names it in the tests.
FleetUnit unitRead(std::uint8_t macEnd, Octets address, const Text8 &hostName = "cam")
{
    FleetUnit unit;
    unit.address = Ipv4Address(address);
    unit.name = "UNIT-" + std::to_string(macEnd);
    // Stores the item both as the slot's index and inside the answer, so the two cannot disagree.
    // A test makes an item unanswered by resetting the same slot.
    const auto put = [&](SettingItem item, std::variant<bool, Text8, Octets, MacAddress> value) {
        unit.answers[slotOf(item)] = ItemAnswer{item, std::move(value), 0};
    };
    put(SettingItem::Mac, MacAddress{0x00, 0x1A, 0x2B, 0x3C, 0x4D, macEnd});
    put(SettingItem::Dhcp, false);
    put(SettingItem::Ntp, true);
    put(SettingItem::HostName, hostName);
    put(SettingItem::Ip, address);
    put(SettingItem::Netmask, MASK24);
    put(SettingItem::Gateway, Octets{10, 0, 0, 1});
    put(SettingItem::NtpServer, Octets{10, 0, 0, 2});
    return unit;
}

// Takes the unit by value, so the caller's answers stay in place. Address and name are kept, which
// gives the unit as it stands before its items are asked.
FleetUnit unanswered(FleetUnit unit)
{
    for (auto &answer : unit.answers)
        answer.reset();
    return unit;
}

// A whole reading: started without answers, each unit's answers, finished.
void read(Model &model, const std::vector<FleetUnit> &units)
{
    std::vector<FleetUnit> asked;
    for (const FleetUnit &unit : units)
        asked.push_back(unanswered(unit));
    // Has to come before the updates: the row passed to unitUpdated is the unit's position in this
    // list, which is why asked is built in the order of units.
    model.readingStarted(asked);
    for (std::size_t row = 0; row < units.size(); ++row)
        model.unitUpdated(row, units[row]);
    model.readingFinished();
}

// Takes the abstract base class so that it works on the model and on a proxy alike; with a proxy
// the texts come in the proxy's order.
QStringList columnTexts(const QAbstractItemModel &model, int col)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, col).data().toString();
    return texts;
}

// Gives -1 when no row has the MAC. The text must match in full and in upper case, as in
// 00-1A-2B-3C-4D-03.
int rowOf(const Model &model, const QString &mac)
{
    return int(columnTexts(model, Model::MAC).indexOf(mac));
}

} // namespace

// Each test builds its own model, so the tests share no state and may run in any order or alone.
class TestUnitsTableModel final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keepsModelRulesThroughReadingsAndEdits();
    void streamedAnswersSignalOncePerPass();
    void sortsNumerically_data();
    void sortsNumerically();
    void filterMatchesAnyColumn_data();
    void filterMatchesAnyColumn();
    void marksAgainstPreviousReading();
    void statusSaysWhatIsWrong();
    void editsKeepDialogRules_data();
    void editsKeepDialogRules();
    void onlyReadUnitsWithMacAreEditable();
    void editsRevertAndReadAsPlanRows();
    void planBecomesEdits();
};

// Lets Qt's model testers watch a model and a sorting proxy on top of it while rows come, go and
// change. The testers check the signals and indexes themselves; the row counts at the end only
// confirm that the scenario took place.
void TestUnitsTableModel::keepsModelRulesThroughReadingsAndEdits()
{
    Model model;
    // Attached while the model is still empty, so that the first reading is watched too. The
    // QtTest mode turns a broken rule into a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setSortRole(Model::SortRole);
    proxy.sort(Model::ADDRESS);
    QAbstractItemModelTester proxyTester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);

    read(model, {unitRead(1, {10, 0, 0, 11}), unitRead(2, {10, 0, 0, 12}), unitRead(3, {10, 0, 0, 13})});
    QVERIFY(model.setData(model.index(0, Model::HOST_NAME), QStringLiteral("north")));
    // Changes are signalled from the event loop, as the next test shows, so it has to run here for
    // the testers to see them before the next reading starts.
    QCoreApplication::processEvents();
    read(model, {unitRead(1, {10, 0, 0, 11}), unitRead(4, {10, 0, 0, 14})});
    QCoreApplication::processEvents();
    QCOMPARE(model.rowCount(), 4); // two read, two gone
    // Reverting touches the edit made on unit 1 and must not remove rows, so the proxy still has
    // four.
    model.revertEdits();
    QCOMPARE(proxy.rowCount(), 4);
}

// Answers arriving close together must lead to one dataChanged that spans the rows touched, not to
// one signal per answer.
void TestUnitsTableModel::streamedAnswersSignalOncePerPass()
{
    Model model;
    std::vector<FleetUnit> units;
    for (std::uint8_t i = 1; i <= 5; ++i)
        units.push_back(unitRead(i, {10, 0, 0, i}));
    std::vector<FleetUnit> asked;
    for (const FleetUnit &unit : units)
        asked.push_back(unanswered(unit));
    model.readingStarted(asked);
    // Created after readingStarted, so that only signals caused by the updates are counted.
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // The rows come in the order 3, 1, 2 on purpose: the one signal must run from the lowest to
    // the highest, 1 to 3, whatever came first.
    model.unitUpdated(3, units[3]);
    model.unitUpdated(1, units[1]);
    model.unitUpdated(2, units[2]);
    // Nothing may be emitted during the calls themselves; the next line runs the event loop until
    // the one signal arrives.
    QCOMPARE(changes.size(), 0);
    QTRY_COMPARE(changes.size(), 1);
    QCOMPARE(changes[0][0].toModelIndex().row(), 1);
    QCOMPARE(changes[0][1].toModelIndex().row(), 3);
    QCOMPARE(model.index(2, Model::HOST_NAME).data().toString(), QStringLiteral("cam"));
    // Five units were asked and rows 0 and 4 have not answered, which leaves three complete.
    QCOMPARE(model.completeCount(), std::size_t(3));
}

void TestUnitsTableModel::sortsNumerically_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("ascending"); // the MACs' last bytes

    // As text, 10.0.0.100 would come before 10.0.0.9, and 9.x after 10.x.
    QTest::newRow("address") << int(Model::ADDRESS) << QStringList{"05", "03", "01", "02", "04"};
    QTest::newRow("IP") << int(Model::IP) << QStringList{"05", "03", "01", "02", "04"};
    QTest::newRow("MAC") << int(Model::MAC) << QStringList{"01", "02", "03", "04", "05"};
    // The host names of units 01 to 05 are d, a, c, b and e, so a to e gives 02, 04, 03, 01, 05.
    // This differs from the address order, so a sort by the wrong column would show.
    QTest::newRow("host name, as text") << int(Model::HOST_NAME) << QStringList{"02", "04", "03", "01", "05"};
}

void TestUnitsTableModel::sortsNumerically()
{
    QFETCH(int, column);
    QFETCH(QStringList, ascending);

    Model model;
    read(model,
         {unitRead(0x01, {10, 0, 0, 9}, "d"), unitRead(0x02, {10, 0, 0, 10}, "a"), unitRead(0x03, {10, 0, 0, 2}, "c"),
          unitRead(0x04, {10, 0, 0, 100}, "b"), unitRead(0x05, {9, 255, 255, 255}, "e")});
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    // Without this the proxy would compare the display texts, and the address rows would come out
    // in text order.
    proxy.setSortRole(Model::SortRole);
    proxy.sort(column, Qt::AscendingOrder);
    QStringList macEnds;
    // The MAC column read through the proxy shows which unit landed where; its last two characters
    // are enough to tell the units apart.
    for (const QString &mac : columnTexts(proxy, Model::MAC))
        macEnds << mac.right(2);
    QCOMPARE(macEnds, ascending);
}

void TestUnitsTableModel::filterMatchesAnyColumn_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("rows");

    QTest::newRow("host name") << "north" << 1;
    QTest::newRow("address part") << "10.0.0.1" << 3; // .11, .12, .13 and the gateways: every row
    // The MACs are shown in upper case, so this row matches only because the proxy ignores case.
    QTest::newRow("MAC, either case") << "4d-02" << 1;
    QTest::newRow("status") << "conflict" << 1;
    QTest::newRow("nothing") << "absent" << 0;
}

void TestUnitsTableModel::filterMatchesAnyColumn()
{
    QFETCH(QString, filter);
    QFETCH(int, rows);

    Model model;
    FleetUnit shared = unitRead(3, {10, 0, 0, 13});
    // Two answers to discovery put the word conflict into the status, which the status row of the
    // data looks for.
    shared.discoveryAnswers = 2;
    read(model, {unitRead(1, {10, 0, 0, 11}, "north"), unitRead(2, {10, 0, 0, 12}), shared});
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(&model);
    // Key column -1 makes the proxy look in all columns of a row instead of one.
    proxy.setFilterKeyColumn(-1);
    proxy.setFilterCaseSensitivity(Qt::CaseInsensitive);
    proxy.setFilterFixedString(filter);
    QCOMPARE(proxy.rowCount(), rows);
}

// Makes three readings on one model, each compared with the one before. Units are matched by MAC,
// so a changed address counts as a move and not as a new unit.
void TestUnitsTableModel::marksAgainstPreviousReading()
{
    Model model;
    read(model, {unitRead(1, {10, 0, 0, 11}), unitRead(2, {10, 0, 0, 12}), unitRead(3, {10, 0, 0, 13})});
    // Nothing to compare the first reading with.
    QCOMPARE(columnTexts(model, Model::STATUS), QStringList({"ok", "ok", "ok"}));

    read(model, {unitRead(1, {10, 0, 0, 11}), unitRead(2, {10, 0, 0, 22}), unitRead(4, {10, 0, 0, 14})});
    QCOMPARE(columnTexts(model, Model::STATUS), QStringList({"ok", "ok, moved", "ok, new", "ok, gone"}));
    const int gone = rowOf(model, "00-1A-2B-3C-4D-03");
    QCOMPARE(gone, 3);
    // The gone row keeps the address of the reading that last found the unit.
    QCOMPARE(model.index(gone, Model::ADDRESS).data().toString(), QStringLiteral("10.0.0.13"));
    QCOMPARE(model.index(gone, 0).data(Model::MarkRole).toInt(), int(UnitMark::Gone));
    // The status cell says only that the unit moved; the tooltip adds the address it had before.
    QVERIFY(model.index(1, Model::STATUS).data(Qt::ToolTipRole).toString().contains("at 10.0.0.12"));
    // An export holds what this reading found, not the gone unit.
    QCOMPARE(model.readUnits().size(), std::size_t(3));

    // A gone unit stays until the next reading only; the previous reading
    // is now the second.
    read(model, {unitRead(1, {10, 0, 0, 11}), unitRead(2, {10, 0, 0, 22}), unitRead(4, {10, 0, 0, 14})});
    QCOMPARE(columnTexts(model, Model::STATUS), QStringList({"ok", "ok", "ok"}));
}

// One unit per kind of trouble, each checked in the status text, in the kind given as a number and
// in the tooltip that explains it.
void TestUnitsTableModel::statusSaysWhatIsWrong()
{
    FleetUnit shared = unitRead(1, {10, 0, 0, 11});
    shared.discoveryAnswers = 3;
    FleetUnit foreign = unitRead(2, {192, 168, 5, 5});
    // unitRead does not set this flag, whatever the address, so the test sets it itself.
    foreign.foreignSubnet = true;
    FleetUnit partial = unitRead(3, {10, 0, 0, 13});
    partial.answers[slotOf(SettingItem::NtpServer)].reset();
    partial.answers[slotOf(SettingItem::Mac)].reset();
    Model model;
    read(model, {shared, foreign, partial});

    QCOMPARE(columnTexts(model, Model::STATUS),
             QStringList({"conflict(3)", "foreign-subnet", "incomplete:ntp_server,mac"}));
    // The kind is read from column 0, not from the status column: the role must answer there too.
    const QList<int> kinds{model.index(0, 0).data(Model::StatusKindRole).toInt(),
                           model.index(1, 0).data(Model::StatusKindRole).toInt(),
                           model.index(2, 0).data(Model::StatusKindRole).toInt()};
    QCOMPARE(kinds,
             QList<int>({int(StatusKind::Conflict), int(StatusKind::ForeignSubnet), int(StatusKind::Incomplete)}));
    QVERIFY(model.index(0, Model::STATUS).data(Qt::ToolTipRole).toString().startsWith("3 units answered"));
    const QString partialNote = model.index(2, Model::STATUS).data(Qt::ToolTipRole).toString();
    // The status lists the items as ntp_server and mac, the tooltip by their labels. The second
    // half of the note is there because the MAC is among the missing items, and without it the
    // unit takes no edits.
    QVERIFY2(partialNote.contains("NTP server, MAC") && partialNote.contains("cannot be changed"),
             qPrintable(partialNote));
}

void TestUnitsTableModel::editsKeepDialogRules_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<QString>("shown"); // empty: refused

    QTest::newRow("flag from a check") << int(Model::DHCP) << QVariant(true) << "on";
    QTest::newRow("flag as text") << int(Model::NTP) << QVariant("off") << "off";
    QTest::newRow("flag, other word") << int(Model::NTP) << QVariant("yes") << "";
    QTest::newRow("host name, twelve characters")
        << int(Model::HOST_NAME) << QVariant("abcdefghijkl") << "abcdefghijkl";
    QTest::newRow("host name, Latin-1") << int(Model::HOST_NAME) << QVariant("K\u00e4se") << "K\u00e4se";
    QTest::newRow("host name, thirteen") << int(Model::HOST_NAME) << QVariant("abcdefghijklm") << "";
    QTest::newRow("host name, beyond Latin-1") << int(Model::HOST_NAME) << QVariant("cam\u20ac") << "";
    QTest::newRow("host name, line break") << int(Model::HOST_NAME) << QVariant("a\nb") << "";
    // Each address column alone: an edit of any one settable column is an
    // edit, whichever it is.
    QTest::newRow("gateway") << int(Model::GATEWAY) << QVariant("10.0.0.254") << "10.0.0.254";
    QTest::newRow("ip") << int(Model::IP) << QVariant("10.0.0.50") << "10.0.0.50";
    QTest::newRow("netmask") << int(Model::NETMASK) << QVariant("255.255.0.0") << "255.255.0.0";
    QTest::newRow("NTP server") << int(Model::NTP_SERVER) << QVariant("10.0.0.3") << "10.0.0.3";
    QTest::newRow("address, leading zero") << int(Model::IP) << QVariant("10.0.0.010") << "";
    QTest::newRow("address, three parts") << int(Model::NTP_SERVER) << QVariant("10.0.1") << "";
}

void TestUnitsTableModel::editsKeepDialogRules()
{
    QFETCH(int, column);
    QFETCH(QVariant, typed);
    QFETCH(QString, shown);

    Model model;
    read(model, {unitRead(1, {10, 0, 0, 11})});
    const QModelIndex cell = model.index(0, column);
    const QString before = cell.data().toString();
    QCOMPARE(model.setData(cell, typed), !shown.isEmpty());
    QCOMPARE(cell.data().toString(), shown.isEmpty() ? before : shown);
    QCOMPARE(cell.data(Model::EditedRole).toBool(), !shown.isEmpty());
    QCOMPARE(model.hasEdits(), !shown.isEmpty());
    // The edit reads as a plan row that gives this value alone.
    const std::vector<PlanRow> planned = model.editedSettings();
    QCOMPARE(planned.size(), std::size_t(shown.isEmpty() ? 0 : 1));
    if (!shown.isEmpty()) {
        for (const SettingItem item : SETTABLE_ITEMS) {
            const auto value = plannedValue(planned[0], item);
            QCOMPARE(value.has_value(), item == *Model::itemOf(column));
            if (value)
                QCOMPARE(settingValueText(*value), shown);
        }
    }
}

// Two reasons forbid an edit, a missing MAC and a unit that is gone, and the second reading puts
// one of each into the table.
void TestUnitsTableModel::onlyReadUnitsWithMacAreEditable()
{
    FleetUnit noMac = unitRead(2, {10, 0, 0, 12});
    noMac.answers[slotOf(SettingItem::Mac)].reset();
    Model model;
    read(model, {unitRead(1, {10, 0, 0, 11}), noMac});
    read(model, {noMac});
    // Row 0: the unit without MAC; row 1: unit 1, gone.
    QCOMPARE(columnTexts(model, Model::STATUS), QStringList({"incomplete:mac", "ok, gone"}));
    for (int row = 0; row < 2; ++row) {
        QVERIFY(!(model.flags(model.index(row, Model::HOST_NAME)) & Qt::ItemIsEditable));
        // Tried besides the flag because a direct call to setData does not pass through the flags,
        // so the model must refuse by itself.
        QVERIFY(!model.setData(model.index(row, Model::HOST_NAME), QStringLiteral("x")));
    }
    // Unit 1 is found again and its host name can be edited. Address and status still cannot,
    // since they say what the reading found and are not settings.
    read(model, {unitRead(1, {10, 0, 0, 11})});
    QVERIFY(model.flags(model.index(0, Model::HOST_NAME)) & Qt::ItemIsEditable);
    QVERIFY(!(model.flags(model.index(0, Model::ADDRESS)) & Qt::ItemIsEditable));
    QVERIFY(!(model.flags(model.index(0, Model::STATUS)) & Qt::ItemIsEditable));
}

// Follows edits through their whole life: typed, given out as plan rows, kept over a new reading
// and reverted.
void TestUnitsTableModel::editsRevertAndReadAsPlanRows()
{
    Model model;
    read(model, {unitRead(1, {10, 0, 0, 11}), unitRead(2, {10, 0, 0, 12})});
    QSignalSpy edits(&model, &Model::editsChanged);
    QVERIFY(model.setData(model.index(1, Model::HOST_NAME), QStringLiteral("south")));
    QVERIFY(model.setData(model.index(1, Model::DHCP), true));
    // Typing back what the unit holds is no edit.
    QVERIFY(model.setData(model.index(0, Model::IP), QStringLiteral("10.0.0.11")));
    // setData returned true for the value typed back, so acceptance alone does not make an edit;
    // the cell must also stay unmarked.
    QVERIFY(!model.index(0, Model::IP).data(Model::EditedRole).toBool());
    QVERIFY(model.index(1, Model::HOST_NAME).data(Qt::ToolTipRole).toString().contains("read: cam"));

    std::vector<PlanRow> planned = model.editedSettings();
    // Only unit 2 was changed. Unit 1 had its own address typed back and must not yield a row.
    QCOMPARE(planned.size(), std::size_t(1));
    QCOMPARE(planned[0].mac, (MacAddress{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x02}));
    QCOMPARE(planned[0].hostName, std::optional<Text8>("south"));
    QCOMPARE(planned[0].dhcp, std::optional(true));
    // A plan row carries only the fields edited; the others stay empty, so that they are not taken
    // for wishes.
    QVERIFY(!planned[0].ip && !planned[0].ntp);

    // A new reading keeps the edits, by MAC, wherever the unit now is.
    read(model, {unitRead(2, {10, 0, 0, 12}), unitRead(1, {10, 0, 0, 11})});
    // Unit 2 was in row 1 and is now in row 0. The reading says cam again, but the edit is shown
    // over it.
    QCOMPARE(model.index(0, Model::HOST_NAME).data().toString(), QStringLiteral("south"));
    QVERIFY(model.index(0, Model::HOST_NAME).data(Model::EditedRole).toBool());

    model.revertEdits();
    QVERIFY(!model.hasEdits());
    QCOMPARE(model.index(0, Model::HOST_NAME).data().toString(), QStringLiteral("cam"));
    QCOMPARE(model.index(0, Model::DHCP).data().toString(), QStringLiteral("off"));
    // Two edits and the revert make at least three signals. The exact number is left open, so a
    // further signal does not fail the test.
    QVERIFY(edits.size() >= 3);
}

// Loads a plan into the table: values that differ from the reading become edits, and rows without
// a matching unit come back to the caller.
void TestUnitsTableModel::planBecomesEdits()
{
    Model model;
    read(model, {unitRead(1, {10, 0, 0, 11}), unitRead(2, {10, 0, 0, 12})});
    PlanRow first;
    first.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x01};
    first.ip = Octets{10, 0, 0, 51};
    first.hostName = "cam"; // as read: no edit
    PlanRow stranger;
    stranger.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x09};
    stranger.ntp = false;
    // Returns the MACs that match no row. The table holds units 01 and 02, so 09 comes back.
    const std::vector<MacAddress> unmatched = model.takePlan({first, stranger});

    QCOMPARE(unmatched, std::vector<MacAddress>{stranger.mac});
    QCOMPARE(model.index(0, Model::IP).data().toString(), QStringLiteral("10.0.0.51"));
    QVERIFY(model.index(0, Model::IP).data(Model::EditedRole).toBool());
    QVERIFY(!model.index(0, Model::HOST_NAME).data(Model::EditedRole).toBool());
    // One row in all: the ip of unit 1. The stranger's ntp value is not kept as an edit.
    QCOMPARE(model.editedSettings().size(), std::size_t(1));
}

// Runs without a display, yet with the application object whose event loop the delayed signals
// need.
QTEST_GUILESS_MAIN(TestUnitsTableModel)
#include "tst_unitstablemodel.moc"
