// Editing the units window's cells from the keyboard, offscreen: every
// editor ends alike, whichever of an address's octets holds the focus
// (Return keeps the edit and the focus on its cell, Tab and Shift+Tab keep
// it and edit the neighbouring cell, Escape takes it back, the focus leaving
// keeps it), and a host name refuses what a unit cannot take as it is typed.

#include "HandReadUnits.h"

#include "ui/widgets/IpAddressEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using Model = core::UnitsTableModel;

namespace {

// Typed key by key into whatever holds the focus, as a person types: the
// address editor moves it from octet to octet. Qt Test names keys for
// ASCII alone; another character comes as the text of a key it does not
// name, as a keyboard layout sends it.
void typeIntoFocus(const QString &text)
{
    for (const QChar character : text) {
        QWidget *focus = QApplication::focusWidget();
        if (character.unicode() < 0x80)
            QTest::keyClick(focus, char(character.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}

// The editor open in a view, if any: the widget the focus is in, below the
// viewport.
QWidget *openEditor(const QAbstractItemView &view)
{
    for (QWidget *widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
        if (widget->parentWidget() == view.viewport())
            return widget;
    return nullptr;
}

} // namespace

class TestUnitsEditKeys final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editorEndsByKey_data();
    void editorEndsByKey();
    void addressTakenWhenFocusLeaves();
    void addressTakenWhenWindowIsLeft();
    void hostNameRefusesAsTyped_data();
    void hostNameRefusesAsTyped();
};

void TestUnitsEditKeys::editorEndsByKey_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("value");   // the cell's afterwards
    QTest::addColumn<int>("focusColumn"); // the current cell's afterwards
    QTest::addColumn<bool>("editing");    // an editor open there

    const int none = Qt::NoModifier;
    // The whole address typed leaves the focus in its last octet.
    QTest::newRow("address, Return in the last octet")
        << int(Model::IP) << "10.0.0.99" << int(Qt::Key_Return) << none << "10.0.0.99" << int(Model::IP) << false;
    QTest::newRow("address, keypad Enter") << int(Model::IP) << "10.0.0.98" << int(Qt::Key_Enter)
                                           << int(Qt::KeypadModifier) << "10.0.0.98" << int(Model::IP) << false;
    QTest::newRow("address, Return in the first octet")
        << int(Model::GATEWAY) << "11" << int(Qt::Key_Return) << none << "11.0.0.1" << int(Model::GATEWAY) << false;
    QTest::newRow("address, Tab edits the next cell")
        << int(Model::IP) << "10.0.0.97" << int(Qt::Key_Tab) << none << "10.0.0.97" << int(Model::NETMASK) << true;
    QTest::newRow("address, Shift+Tab edits the one before")
        << int(Model::IP) << "10.0.0.96" << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "10.0.0.96"
        << int(Model::HOST_NAME) << true;
    QTest::newRow("address, Escape takes it back")
        << int(Model::IP) << "10.0.0.95" << int(Qt::Key_Escape) << none << "10.0.0.11" << int(Model::IP) << false;
    QTest::newRow("host name, Return") << int(Model::HOST_NAME) << "north" << int(Qt::Key_Return) << none << "north"
                                       << int(Model::HOST_NAME) << false;
    QTest::newRow("host name, Tab edits the next cell")
        << int(Model::HOST_NAME) << "south" << int(Qt::Key_Tab) << none << "south" << int(Model::IP) << true;
}

void TestUnitsEditKeys::editorEndsByKey()
{
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, value);
    QFETCH(int, focusColumn);
    QFETCH(bool, editing);
    HandReadWindow f;
    f.read({handReadUnit(1, {10, 0, 0, 11})});
    QTableView &table = *f.window.table;
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    table.setFocus();
    table.setCurrentIndex(f.cell(0, column));

    QTest::keyClick(&table, Qt::Key_F2);
    QVERIFY(openEditor(table));
    typeIntoFocus(typed);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    // The editor hands its text over at the next pass of the event loop.
    QTRY_COMPARE(f.cell(0, column).data().toString(), value);
    QCOMPARE(table.currentIndex().column(), focusColumn);
    QCOMPARE(table.currentIndex().row(), 0);
    QTRY_COMPARE(openEditor(table) != nullptr, editing);
    if (!editing)
        QCOMPARE(QApplication::focusWidget(), &table);
}

void TestUnitsEditKeys::addressTakenWhenFocusLeaves()
{
    HandReadWindow f;
    f.read({handReadUnit(1, {10, 0, 0, 11})});
    QTableView &table = *f.window.table;
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    table.setFocus();
    table.setCurrentIndex(f.cell(0, Model::NTP_SERVER));
    QTest::keyClick(&table, Qt::Key_F2);
    typeIntoFocus(QStringLiteral("10.0.0.3"));

    f.window.filterEdit->setFocus(Qt::MouseFocusReason);

    QTRY_COMPARE(f.cell(0, Model::NTP_SERVER).data().toString(), QStringLiteral("10.0.0.3"));
    QTRY_VERIFY(!table.viewport()->findChild<ui::IpAddressEdit *>());
    QCOMPARE(QApplication::focusWidget(), f.window.filterEdit);
}

void TestUnitsEditKeys::addressTakenWhenWindowIsLeft()
{
    HandReadWindow f;
    f.read({handReadUnit(1, {10, 0, 0, 11})});
    QTableView &table = *f.window.table;
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    table.setFocus();
    table.setCurrentIndex(f.cell(0, Model::GATEWAY));
    QTest::keyClick(&table, Qt::Key_F2);
    typeIntoFocus(QStringLiteral("10.0.0.254"));

    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    QTRY_COMPARE(f.cell(0, Model::GATEWAY).data().toString(), QStringLiteral("10.0.0.254"));
    QTRY_VERIFY(!table.viewport()->findChild<ui::IpAddressEdit *>());

    QApplication::setActiveWindow(&f.window);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(&table));
}

void TestUnitsEditKeys::hostNameRefusesAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("taken");

    QTest::newRow("Latin-1 letters") << QStringLiteral("Grüße-ÿ") << QStringLiteral("Grüße-ÿ");
    QTest::newRow("a character beyond Latin-1") << QStringLiteral("cam€1") << QStringLiteral("cam1");
    QTest::newRow("characters beyond it only, over the name read") << QStringLiteral("ŁĐ") << QStringLiteral("cam");
    QTest::newRow("a no-break space, Latin-1") << QStringLiteral("a\u00a0b") << QStringLiteral("a\u00a0b");
    QTest::newRow("past twelve characters") << QStringLiteral("abcdefghijklm") << QStringLiteral("abcdefghijkl");
}

void TestUnitsEditKeys::hostNameRefusesAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, taken);
    HandReadWindow f;
    f.read({handReadUnit(1, {10, 0, 0, 11})});
    QTableView &table = *f.window.table;
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    table.setFocus();
    table.setCurrentIndex(f.cell(0, Model::HOST_NAME));
    QTest::keyClick(&table, Qt::Key_F2);
    auto *name = qobject_cast<QLineEdit *>(openEditor(table));
    QVERIFY(name);
    name->selectAll();
    typeIntoFocus(typed);
    // Nothing that would be dropped later stands in the field: a refused
    // key leaves it as it was, the name read selected.
    QCOMPARE(name->text(), taken);

    QTest::keyClick(name, Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(&table));
    QCOMPARE(f.cell(0, Model::HOST_NAME).data().toString(), taken);
}

QTEST_MAIN(TestUnitsEditKeys)
#include "tst_unitseditkeys.moc"
