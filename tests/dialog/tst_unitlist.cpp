// Discovery, the unit list and the choice of a unit, seen from the user's
// side: real clicks on the main window, a listener in the units' place.

#include "DialogFixture.h"

#include <QTimer>

using namespace unitlink;

namespace {

void listUnit(TForm1 &form, const char *ip, quint16 port)
{
    form.IdUDPServer1UDPRead({hexBytes("7B C8 7D 55"), ip, port, LISTEN_PORT});
}

QStringList rowTexts(const widgets::StringGrid &grid, int row)
{
    return {grid.Cells(0, row), grid.Cells(1, row), grid.Cells(2, row)};
}

} // namespace

class TestUnitList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<DialogFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void discoveryStartsTheListAfresh();
    void selection_data();
    void selection();
    void setupUnitShowsTheDialogModally();

private:
    std::unique_ptr<DialogFixture> m_fixture;
};

// Fills and selects from a list, presses the discovery button twice, then lists new units. The
// second press meets a list that is already empty and must behave exactly like the first.
void TestUnitList::discoveryStartsTheListAfresh()
{
    DialogFixture &f = *m_fixture;
    const char *earlier[] = {"10.0.0.11", "10.0.0.12", "10.0.0.13", "10.0.0.14", "10.0.0.15"};
    // Five units occupy rows 0 to 4. Their texts are what a careless reset would leave behind for
    // the last check of this test to find.
    for (const char *ip : earlier)
        listUnit(f.form1, ip, 40000);
    QTest::mouseClick(f.form1.Unit_Grid->viewport(), Qt::LeftButton, {},
                      f.form1.Unit_Grid->CellRect(0, 2).center());
    QVERIFY(f.form1.JvXPButton6->isEnabled());

    // No datagram leaves from port 0, so the comparison holds on the first pass and only bites on
    // the second.
    quint16 previousPort = 0;
    for (int press = 1; press <= 2; ++press) {
        QTest::mouseClick(f.form1.JvXPButton1, Qt::LeftButton);
        QTRY_COMPARE(f.units.count(), 1);
        const SentDatagram &sent = f.units.received().front();
        QCOMPARE(sent.hex, QByteArray("7B C8 7D"));
        QCOMPARE(sent.sentTo, QStringLiteral("255.255.255.255"));
        // Each discovery leaves from a socket opened for it.
        QVERIFY(sent.fromPort != previousPort);
        previousPort = sent.fromPort;
        // Without this, the wait for a count of 1 on the next pass would be met by the old
        // datagram.
        f.units.clear();

        QVERIFY(!f.form1.JvXPButton6->isEnabled());
        // An empty list still has one row, the blank one that trails the units. Two units
        // therefore make three rows further down.
        QCOMPARE(f.form1.Unit_Grid->RowCount(), 1);
        QCOMPARE(rowTexts(*f.form1.Unit_Grid, 0), (QStringList{"", "", ""}));
        // The target stays; it cannot be used until a unit is chosen again.
        QCOMPARE(f.form2.IP_ADDRESS->text(), QStringLiteral("10.0.0.13"));
    }

    listUnit(f.form1, "10.0.0.7", 4001);
    // This address was also on the earlier list, with port 40000. It must come back as a new row
    // with its new port.
    listUnit(f.form1, "10.0.0.12", 4002);
    QCOMPARE(f.form1.Unit_Grid->RowCount(), 3);
    f.form1.Unit_Grid->setRowCount(6);
    QCOMPARE(rowTexts(*f.form1.Unit_Grid, 0), (QStringList{"10.0.0.7", "4001", "33333"}));
    QCOMPARE(rowTexts(*f.form1.Unit_Grid, 1), (QStringList{"10.0.0.12", "4002", "33333"}));
    for (int row = 2; row < 6; ++row)
        QCOMPARE(rowTexts(*f.form1.Unit_Grid, row), (QStringList{"", "", ""}));
}

enum class Spot { Cell, TrailingEmptyRow, BelowTheLastRow, RightOfTheLastColumn };

void TestUnitList::selection_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Spot>("spot");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("target"); // empty: nothing changes

    // Both buttons run through the same six spots, twelve cases in all, because a right click must
    // select just as a left click does.
    for (const auto &[name, button] : {std::pair{"left", Qt::LeftButton}, std::pair{"right", Qt::RightButton}}) {
        QTest::addRow("%s click on IP", name) << button << Spot::Cell << 0 << "192.168.1.20";
        QTest::addRow("%s click on SRC-Port", name) << button << Spot::Cell << 1 << "192.168.1.20";
        QTest::addRow("%s click on DST-Port", name) << button << Spot::Cell << 2 << "192.168.1.20";
        QTest::addRow("%s click on the trailing empty row", name) << button << Spot::TrailingEmptyRow << 0 << "";
        QTest::addRow("%s click below the last row", name) << button << Spot::BelowTheLastRow << 0 << "";
        QTest::addRow("%s click right of the last column", name) << button << Spot::RightOfTheLastColumn << 2 << "";
    }
}

void TestUnitList::selection()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(Spot, spot);
    QFETCH(int, column);
    QFETCH(QString, target);
    TForm1 &form = m_fixture->form1;
    widgets::StringGrid &grid = *form.Unit_Grid;
    listUnit(form, "10.0.0.5", 4000);
    listUnit(form, "192.168.1.20", 4001);
    listUnit(form, "10.0.0.7", 4002);

    // The unit clicked is the middle one of three, so code that took the first or the last row
    // regardless of the click would fail.
    const int unitRow = 1;
    const int trailingRow = grid.RowCount() - 1;
    QPoint at = grid.CellRect(column, unitRow).center();
    switch (spot) {
    case Spot::Cell: break;
    case Spot::TrailingEmptyRow: at = grid.CellRect(column, trailingRow).center(); break;
    // Three row heights below the centre of the trailing row is past the end of the grid's rows,
    // yet must still be inside the viewport.
    case Spot::BelowTheLastRow: at = grid.CellRect(column, trailingRow).center() + QPoint(0, 3 * grid.DefaultRowHeight()); break;
    case Spot::RightOfTheLastColumn: at.setX(grid.CellRect(column, unitRow).right() + 10); break;
    }
    // A point outside the viewport would let the cases that expect no selection pass without
    // testing anything.
    QVERIFY(grid.viewport()->rect().contains(at));

    QTest::mouseClick(grid.viewport(), button, {}, at);
    const bool selects = !target.isEmpty();
    QCOMPARE(form.JvXPButton6->isEnabled(), selects);
    // A fresh fixture has no unit chosen, and the address field then reads 0.0.0.0.
    QCOMPARE(m_fixture->form2.IP_ADDRESS->text(), selects ? target : QStringLiteral("0.0.0.0"));
    QCOMPARE(grid.RowCount(), 4);
}

void TestUnitList::setupUnitShowsTheDialogModally()
{
    DialogFixture &f = *m_fixture;
    listUnit(f.form1, "127.0.0.3", 4000);
    QTest::mouseClick(f.form1.Unit_Grid->viewport(), Qt::RightButton, {}, f.form1.Unit_Grid->CellRect(1, 0).center());
    // Closing the dialog makes sure the listener is on again.
    f.form1.IdUDPServer1.setActive(false);

    bool modalWhileShown = false;
    // The timer must be set before the click, since a modal dialog keeps the click from returning
    // until it closes. It fires in the dialog's own event loop and closes it there. Were the
    // dialog shown without blocking, the flag would still be false at the check after the click.
    QTimer::singleShot(0, &f.form2, [&] {
        modalWhileShown = f.form2.isVisible() && QApplication::activeModalWidget() == &f.form2;
        f.form2.close();
    });
    QTest::mouseClick(f.form1.JvXPButton6, Qt::LeftButton);

    QVERIFY(modalWhileShown);
    QVERIFY(!f.form2.isVisible());
    QVERIFY(f.form1.IdUDPServer1.isActive());
    QVERIFY(f.form1.JvXPButton6->isEnabled());
    QCOMPARE(f.form1.Unit_Grid->RowCount(), 2);
    QVERIFY(f.app.boxTexts.isEmpty());
}

QTEST_MAIN(TestUnitList)
#include "tst_unitlist.moc"
