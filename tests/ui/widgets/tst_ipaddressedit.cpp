/*
 * Exercises an IPv4 address field built from four line edits, both through its own methods and
 * through real key, clipboard and menu events. Tests of setText and setOctet use a bare field that
 * is never shown; those that depend on focus build a FieldInWindow and wait until its window is
 * active, since keys go to the focused widget. Results are read back as the whole address, as the
 * text of single parts and as textChanged signals counted by a spy.
 */
#include "ui/widgets/IpAddressEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

using ui::IpAddressEdit;

namespace {

// Finds a part by its object name, octet0 to octet3, so the widget must keep those names. An index
// without such a child gives null, which the tests don't check for before using the result.
QLineEdit *part(const IpAddressEdit &field, int index)
{
    return field.findChild<QLineEdit *>(QStringLiteral("octet%1").arg(index));
}

// Sends each key to whatever has the focus at that moment, as a keyboard
// does. "\b" is Backspace, "<" and ">" the arrow keys, "^" Ctrl+V.
void typeKeys(const QString &keys)
{
    for (const QChar key : keys) {
        if (key == u'\b')
            QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Backspace);
        else if (key == u'<')
            QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Left);
        else if (key == u'>')
            QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Right);
        else if (key == u'^')
            QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_V, Qt::ControlModifier);
        else
            QTest::keyClick(static_cast<QWidget *>(nullptr), key.toLatin1());
    }
}

// The field between two line edits in a shown, active window, so that focus
// moves between widgets as it does for a user.
struct FieldInWindow {
    // Declared first because members are initialised in order and the three children need it as
    // their parent. The window owns them and deletes them when the fixture goes out of scope.
    QWidget window;
    QLineEdit *before = new QLineEdit(&window);
    IpAddressEdit *field = new IpAddressEdit(&window);
    QLineEdit *after = new QLineEdit(&window);

    FieldInWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(field);
        layout->addWidget(after);
        // The chain before, field, after is what the Tab tests rely on to tell in which direction
        // focus left the field.
        QWidget::setTabOrder(before, field);
        QWidget::setTabOrder(field, after);
        field->resize(150, 21);
        window.show();
    }
};

} // namespace

class TestIpAddressEdit final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsAtZero();
    void setText_data();
    void setText();
    void setTextSignalsOncePerChange();
    void blankPartCountsAsZero();
    void setOctet_data();
    void setOctet();
    void setOctetShowsZeroInBlankPartWithoutSignal();
    void setOctetRejectsBadIndex();
    void typing_data();
    void typing();
    void tabLeavesFromAnyPart_data();
    void tabLeavesFromAnyPart();
    void paste_data();
    void paste();
    void copy_data();
    void copy();
    void contextMenuPasteFillsAllFour();
};

void TestIpAddressEdit::startsAtZero()
{
    const IpAddressEdit field;
    // A new field holds a full address at once; its parts show 0 rather than being blank.
    QCOMPARE(field.text(), QStringLiteral("0.0.0.0"));
    for (int index = 0; index < int(core::OCTET_COUNT); ++index)
        QCOMPARE(part(field, index)->text(), QStringLiteral("0"));
}

void TestIpAddressEdit::setText_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("all 255") << "255.255.255.255"
                             << "255.255.255.255";
    QTest::newRow("plain address") << "192.168.1.20"
                                   << "192.168.1.20";
    QTest::newRow("leading zeros dropped") << "010.001.000.9"
                                           << "10.1.0.9";
    QTest::newRow("word part reads 0") << "1.x.3.4"
                                       << "1.0.3.4";
    // A sign makes the part unreadable, so it counts as 0 and -1 is not clamped or +2 read as 2.
    QTest::newRow("sign is no number") << "-1.+2.3.4"
                                       << "0.0.3.4";
    QTest::newRow("digits then letters read 0") << "12a.2.3.4"
                                                << "0.2.3.4";
    QTest::newRow("blank parts read 0") << "1..3."
                                        << "1.0.3.0";
    QTest::newRow("spaces around parts ignored") << " 1. 2 .3.4 "
                                                 << "1.2.3.4";
    QTest::newRow("empty text") << ""
                                << "0.0.0.0";
    QTest::newRow("fewer parts padded with 0") << "10.20"
                                               << "10.20.0.0";
    QTest::newRow("parts past the fourth ignored") << "1.2.3.4.5"
                                                   << "1.2.3.4";
    QTest::newRow("256 clamps to 255") << "256.0.0.1"
                                       << "255.0.0.1";
    // The number is too big for a 32-bit integer, yet it must end at 255 and not at 0 like a part
    // that is no number.
    QTest::newRow("huge number clamps to 255") << "1.99999999999999999999.3.4"
                                               << "1.255.3.4";
}

void TestIpAddressEdit::setText()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);

    IpAddressEdit field;
    field.setText(input);

    QCOMPARE(field.text(), expected);
    // The expected text has exactly four parts, so each can be matched with the line edit that
    // shows it and with its numeric octet. All three views of the address must agree.
    const QStringList shown = expected.split(u'.');
    for (int index = 0; index < int(core::OCTET_COUNT); ++index) {
        QCOMPARE(part(field, index)->text(), shown[index]);
        QCOMPARE(field.octets()[static_cast<std::size_t>(index)], shown[index].toUInt());
    }
}

void TestIpAddressEdit::setTextSignalsOncePerChange()
{
    IpAddressEdit field;
    QSignalSpy spy(&field, &IpAddressEdit::textChanged);

    // Every part changes here, but listeners get one signal with the finished address and none for
    // the steps between.
    field.setText(QStringLiteral("10.20.30.40"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("10.20.30.40"));

    // Without its leading zero and fifth part this is the address already held, so the count stays
    // at 1: the comparison is on the resulting address, not on the input text.
    field.setText(QStringLiteral("010.20.30.40.99"));
    QCOMPARE(spy.count(), 1);
}

void TestIpAddressEdit::blankPartCountsAsZero()
{
    IpAddressEdit field;
    field.setText(QStringLiteral("1.2.3.4"));
    part(field, 1)->clear();
    part(field, 3)->clear();

    QCOMPARE(field.text(), QStringLiteral("1.0.3.0"));
    QCOMPARE(field.octets(), (core::Octets{1, 0, 3, 0}));
}

void TestIpAddressEdit::setOctet_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedSignals");

    QTest::newRow("first octet") << 0 << 192 << "192.20.30.40" << 1;
    QTest::newRow("last octet") << 3 << 0 << "10.20.30.0" << 1;
    QTest::newRow("255") << 2 << 255 << "10.20.255.40" << 1;
    QTest::newRow("value it already has") << 1 << 20 << "10.20.30.40" << 0;
}

void TestIpAddressEdit::setOctet()
{
    QFETCH(int, index);
    QFETCH(int, value);
    QFETCH(QString, expected);
    QFETCH(int, expectedSignals);

    IpAddressEdit field;
    field.setText(QStringLiteral("10.20.30.40"));
    // Attached after the starting address is set, so that only the signal from setOctet is
    // counted.
    QSignalSpy spy(&field, &IpAddressEdit::textChanged);

    field.setOctet(index, static_cast<quint8>(value));

    QCOMPARE(field.text(), expected);
    QCOMPARE(part(field, index)->text(), QString::number(value));
    QCOMPARE(spy.count(), expectedSignals);
}

void TestIpAddressEdit::setOctetShowsZeroInBlankPartWithoutSignal()
{
    IpAddressEdit field;
    part(field, 2)->clear();
    QSignalSpy spy(&field, &IpAddressEdit::textChanged);

    // The value is unchanged but the part must still be refilled, so setOctet can't skip the
    // display just because the octet is equal.
    field.setOctet(2, 0);

    QCOMPARE(part(field, 2)->text(), QStringLiteral("0"));
    QCOMPARE(spy.count(), 0);
}

void TestIpAddressEdit::setOctetRejectsBadIndex()
{
    IpAddressEdit field;
    // 4 is the first index past the end and -1 the one before the start. Both must throw and leave
    // the address as it was.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, field.setOctet(4, 1));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, field.setOctet(-1, 1));
    QCOMPARE(field.text(), QStringLiteral("0.0.0.0"));
}

void TestIpAddressEdit::typing_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("focusedPart");

    // The field starts at 0.0.0.0 and is entered with Tab, which selects
    // the first part.
    QTest::newRow("dotted address, dots after a full octet swallowed") << "192.168.1.20"
                                                                       << "192.168.1.20" << 3;
    QTest::newRow("short octets") << "1.2.3.4"
                                  << "1.2.3.4" << 3;
    // Splits into 100, 200 and 30. The last group has only two digits, so the focus stays in part
    // 2.
    QTest::newRow("third digit moves on") << "10020030"
                                          << "100.200.30.0" << 2;
    // Three digits fill a part whatever their value: 007 moves on, its dot is swallowed and 1
    // lands in part 1.
    QTest::newRow("leading zeros fill an octet") << "007.1"
                                                 << "7.1.0.0" << 1;
    QTest::newRow("above 255 corrected and moves on") << "300"
                                                      << "255.0.0.0" << 1;
    QTest::newRow("256 corrected") << "25.256"
                                   << "25.255.0.0" << 2;
    QTest::newRow("letters refused") << "1a-2"
                                     << "12.0.0.0" << 0;
    // The first dot moves to part 1 and the second on to part 2, leaving part 1 at 0. Only a dot
    // that follows an automatic move is swallowed.
    QTest::newRow("dot after a dot skips an octet") << "1..5"
                                                    << "1.0.5.0" << 2;
    // There is no part to move to, so the dot is dropped and the 5 is added behind the 4.
    QTest::newRow("dot in the last part ignored") << "1.2.3.4.5"
                                                  << "1.2.3.45" << 3;
    // The first Backspace deletes the 3, the second only crosses into part 0, and the third
    // deletes the 2 of 12, which leaves 1.
    QTest::newRow("backspace crosses back") << "12.3\b\b\b"
                                            << "1.0.0.0" << 0;
    QTest::newRow("backspace in the first part stays") << "1\b\b\b"
                                                       << "0.0.0.0" << 0;
    // The first Left goes in front of the 2, the second crosses to the end of part 0, where the 9
    // turns 1 into 19.
    QTest::newRow("left crosses back at the start") << "1.2<<9"
                                                    << "19.2.0.0" << 0;
    // Right crosses back with the cursor in front of the 2 and nothing selected, so the 5 gives 52
    // and does not replace the 2.
    QTest::newRow("right crosses on at the end") << "1.2<<>5"
                                                 << "1.52.0.0" << 1;
    QTest::newRow("right in the last part stays") << "1.2.3.4>>5"
                                                  << "1.2.3.45" << 3;
}

void TestIpAddressEdit::typing()
{
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    QFETCH(int, focusedPart);

    FieldInWindow fixture;
    QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
    // Entering as Tab does selects the first part, so the first digit typed replaces the 0 instead
    // of joining it.
    fixture.field->setFocus(Qt::TabFocusReason);
    QSignalSpy spy(fixture.field, &IpAddressEdit::textChanged);

    typeKeys(keys);

    QCOMPARE(fixture.field->text(), expected);
    QCOMPARE(QApplication::focusWidget(), part(*fixture.field, focusedPart));
    QCOMPARE(spy.isEmpty(), expected == QStringLiteral("0.0.0.0") && !keys.contains(u'\b'));
    if (!spy.isEmpty())
        QCOMPARE(spy.last().at(0).toString(), expected);
}

void TestIpAddressEdit::tabLeavesFromAnyPart_data()
{
    QTest::addColumn<int>("startPart");
    QTest::addColumn<bool>("forward");

    for (int index = 0; index < int(core::OCTET_COUNT); ++index) {
        QTest::addRow("Tab from part %d", index) << index << true;
        QTest::addRow("Shift+Tab from part %d", index) << index << false;
    }
}

void TestIpAddressEdit::tabLeavesFromAnyPart()
{
    QFETCH(int, startPart);
    QFETCH(bool, forward);

    FieldInWindow fixture;
    QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
    // Focus starts outside the field so that the Tab key itself brings it in; it must land on part
    // 0.
    fixture.before->setFocus();
    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), part(*fixture.field, 0));

    // The mouse reason stands for a click, the way a user gets to a middle part without Tab.
    part(*fixture.field, startPart)->setFocus(Qt::MouseFocusReason);
    // Qt delivers Shift+Tab as its own key, Key_Backtab, with the Shift modifier still set.
    QTest::keyClick(static_cast<QWidget *>(nullptr), forward ? Qt::Key_Tab : Qt::Key_Backtab,
                    forward ? Qt::NoModifier : Qt::ShiftModifier);

    // One key press leaves the field from whichever part had the focus; the parts are not separate
    // Tab stops.
    QCOMPARE(QApplication::focusWidget(), forward ? fixture.after : fixture.before);
}

void TestIpAddressEdit::paste_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("focusedPart");

    // Pasted into part 2 of 1.2.3.4 with its digits selected.
    QTest::newRow("dotted address fills all four") << "10.0.0.138"
                                                   << "10.0.0.138" << 3;
    QTest::newRow("address with spaces and newline") << " 192.168.1.1\n"
                                                     << "192.168.1.1" << 3;
    QTest::newRow("address above 255 clamped") << "300.1.1.1"
                                               << "255.1.1.1" << 3;
    // Plain digits replace only the selected 3, and two of them don't fill the part, so the focus
    // stays.
    QTest::newRow("digits go into the part") << "42"
                                             << "1.2.42.4" << 2;
    QTest::newRow("words refused") << "abc"
                                   << "1.2.3.4" << 2;
    // Pasting is stricter than setText, which pads 10.20 with zeros: here an incomplete address
    // changes nothing.
    QTest::newRow("half an address refused") << "10.20"
                                             << "1.2.3.4" << 2;
}

void TestIpAddressEdit::paste()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);
    QFETCH(int, focusedPart);

    FieldInWindow fixture;
    QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
    fixture.field->setText(QStringLiteral("1.2.3.4"));
    part(*fixture.field, 2)->setFocus();
    // With the 3 selected, pasted digits replace it; a refused paste must leave it in place.
    part(*fixture.field, 2)->selectAll();
    QApplication::clipboard()->setText(clipboard);

    typeKeys(QStringLiteral("^"));

    QCOMPARE(fixture.field->text(), expected);
    QCOMPARE(QApplication::focusWidget(), part(*fixture.field, focusedPart));
}

void TestIpAddressEdit::copy_data()
{
    QTest::addColumn<int>("selectedFrom"); // in part 2, "123"; -1: nothing selected
    QTest::addColumn<int>("selectedLength");
    QTest::addColumn<QString>("copied");

    QTest::newRow("nothing selected: the whole address") << -1 << 0 << "10.20.123.4";
    // A fully selected octet is treated like no selection, since entering a part by Tab selects it
    // without the user having chosen digits.
    QTest::newRow("the whole octet, as Tab leaves it: the whole address") << 0 << 3 << "10.20.123.4";
    QTest::newRow("digits of the octet: those digits") << 1 << 2 << "23";
}

void TestIpAddressEdit::copy()
{
    QFETCH(int, selectedFrom);
    QFETCH(int, selectedLength);

    FieldInWindow fixture;
    QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
    fixture.field->setText(QStringLiteral("10.20.123.4"));
    QLineEdit *third = part(*fixture.field, 2);
    third->setFocus();
    // Clears any selection that taking the focus may have made, so that each row starts from the
    // state it names.
    third->deselect();
    if (selectedFrom >= 0)
        third->setSelection(selectedFrom, selectedLength);
    // Known text in the clipboard makes a copy that does nothing fail, instead of passing on
    // content left by an earlier row.
    QApplication::clipboard()->setText(QStringLiteral("before"));

    QTest::keyClick(static_cast<QWidget *>(nullptr), Qt::Key_C, Qt::ControlModifier);

    QTEST(QApplication::clipboard()->text(), "copied");
    QCOMPARE(fixture.field->text(), QStringLiteral("10.20.123.4"));
}

void TestIpAddressEdit::contextMenuPasteFillsAllFour()
{
    FieldInWindow fixture;
    QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
    QLineEdit *target = part(*fixture.field, 1);
    target->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("172.16.0.9"));

    // The menu runs its own event loop; pick its paste entry from inside it.
    bool pasteFound = false;
    // Queued before the menu opens, because sendEvent below does not return while the menu is up.
    // If no menu is active the flag stays false and the test fails at the end.
    QTimer::singleShot(0, this, [&pasteFound] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        const QString pasteKey = QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
        for (QAction *action : menu->actions()) {
            // The entry is recognised by the paste shortcut at the end of its label, which does
            // not depend on the wording. Only the first match is triggered.
            if (!pasteFound && action->text().endsWith(pasteKey)) {
                pasteFound = true;
                action->trigger();
            }
        }
        // Closing the menu ends its event loop and lets sendEvent return.
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(1, 1), target->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(target, &event);

    QVERIFY(pasteFound);
    QCOMPARE(fixture.field->text(), QStringLiteral("172.16.0.9"));
}

QTEST_MAIN(TestIpAddressEdit)
#include "tst_ipaddressedit.moc"
