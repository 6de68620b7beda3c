// The settings dialog as the user first meets it: its window, where each
// control sits and what it says, the tab order, and what typing may do.

#include "AppFixture.h"
#include "TestBytes.h"
#include "widgets/IpAddressEdit.h"
#include "widgets/MaskedEdit.h"
#include "widgets/StyledShape.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// A control by object name, or an unnamed label by its caption ("label:MAC").
QWidget *control(const TForm2 &dialog, const QString &name)
{
    // Anything without the prefix is an object name. findChild searches the whole tree below the
    // dialog and gives null when nothing matches, so the caller has to check the result.
    if (!name.startsWith(QLatin1String("label:")))
        return dialog.findChild<QWidget *>(name);
    // Six is the length of "label:", so "label:MAC" leaves "MAC".
    const QString caption = name.mid(6);
    // Only labels are searched, so "label:NTP" cannot land on the check box that carries the same
    // caption. The caption must match in full, and the first label that does is returned.
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        if (label->text() == caption)
            return label;
    }
    return nullptr;
}

QString captionOf(const QWidget *widget)
{
    // Covers check boxes and push buttons alike, as both derive from QAbstractButton.
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    // The two special edits are asked before the plain QLineEdit. QLineEdit::text() is not
    // virtual, so an edit built on it would otherwise be read through the base class and might
    // report something other than what its own text() gives.
    if (const auto *address = qobject_cast<const widgets::IpAddressEdit *>(widget))
        return address->text();
    if (const auto *mac = qobject_cast<const widgets::MaskedEdit *>(widget))
        return mac->text();
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text();
    // A widget without a caption, such as Shape1, gives a null string, which compares equal to the
    // "" in its row.
    return {};
}

} // namespace

// Qt Test calls init() and cleanup() around every test function and every data row, so each of the
// rows in controls_data() gets freshly made windows and no test sees what another one changed.
class TestDialogLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_app = std::make_unique<AppFixture>(); }
    // Destroys the windows before the next init(). Without this, make_unique would build the new
    // fixture while the old one was still alive, since the assignment frees the old one last.
    void cleanup() { m_app.reset(); }

    void window();
    void controls_data();
    void controls();
    void tabOrder();
    void hostnameTypingStopsAtTwelve();

private:
    std::unique_ptr<AppFixture> m_app;
};

void TestDialogLayout::window()
{
    TForm2 &dialog = *m_app->form2;
    QCOMPARE(dialog.objectName(), QStringLiteral("Form2"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Change Settings on PELLAR200"));
    QCOMPARE(dialog.size(), QSize(341, 260));
    // Equal minimum and maximum sizes are what keeps the user from resizing the window; the size
    // alone would not show that.
    QCOMPARE(dialog.minimumSize(), QSize(341, 260));
    QCOMPARE(dialog.maximumSize(), QSize(341, 260));
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!dialog.isVisible());
    // The rows in controls_data() that give 0 as font size are compared with this font, so they
    // stand for 11 pixels as well.
    QCOMPARE(dialog.font().pixelSize(), 11);
    QCOMPARE(dialog.Timer1->interval(), 50);
    // The timer has to be idle as long as the dialog is hidden; showing it is what sets a reload
    // going.
    QVERIFY(!dialog.Timer1->isActive());
    // Both properties matter. In a QDialog an autoDefault button can take the default role, and
    // Enter typed in a field would then press it.
    for (QPushButton *button : {dialog.JvXPButton3, dialog.JvXPButton1, dialog.JvXPButton4}) {
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }
}

void TestDialogLayout::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry"); // width -1: as wide as its caption
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("fontPixels"); // 0: the dialog's font
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("Shape1") << "Shape1" << QRect(3, 5, 211, 249) << "" << 0 << false << true;
    QTest::newRow("DHCP") << "DHCP" << QRect(36, 21, 97, 17) << "DHCP" << 11 << true << true;
    QTest::newRow("NTP") << "NTP" << QRect(36, 45, 97, 17) << "NTP" << 11 << true << true;
    QTest::newRow("MAC label") << "label:MAC" << QRect(8, 77, -1, -1) << "MAC" << 16 << true << true;
    // The one control expected to be disabled: the address is displayed but cannot be edited. The
    // underscores are the text of the empty mask.
    QTest::newRow("MAC_ADDRESS") << "MAC_ADDRESS" << QRect(56, 77, 144, 24) << "__-__-__-__-__-__" << 13 << false
                                 << false;
    QTest::newRow("IP label") << "label:IP" << QRect(8, 109, -1, -1) << "IP" << 16 << true << true;
    QTest::newRow("IP_ADDRESS") << "IP_ADDRESS" << QRect(56, 109, 150, 21) << "0.0.0.0" << 0 << false << true;
    QTest::newRow("Mask label") << "label:Mask" << QRect(8, 133, -1, -1) << "Mask" << 16 << true << true;
    QTest::newRow("MASK_ADDRESS") << "MASK_ADDRESS" << QRect(56, 133, 150, 21) << "0.0.0.0" << 0 << false << true;
    QTest::newRow("GW label") << "label:GW" << QRect(8, 157, -1, -1) << "GW" << 16 << true << true;
    QTest::newRow("GW_ADDRESS") << "GW_ADDRESS" << QRect(56, 157, 150, 21) << "0.0.0.0" << 0 << false << true;
    // "label:NTP" finds the caption beside the address field, while plain "NTP" further up is the
    // check box's object name.
    QTest::newRow("NTP label") << "label:NTP" << QRect(8, 181, -1, -1) << "NTP" << 16 << true << true;
    QTest::newRow("NTP_ADDRESS") << "NTP_ADDRESS" << QRect(56, 181, 150, 21) << "0.0.0.0" << 0 << false << true;
    QTest::newRow("name hint") << "label:Name (max 12 Characters)" << QRect(72, 209, -1, -1)
                               << "Name (max 12 Characters)" << 11 << false << true;
    QTest::newRow("Hostname label") << "label:Hostname" << QRect(8, 221, -1, -1) << "Hostname" << 11 << true << true;
    QTest::newRow("HOSTNAME") << "HOSTNAME" << QRect(68, 221, 128, 19) << "" << 0 << false << true;
    QTest::newRow("Set Target") << "JvXPButton3" << QRect(223, 5, 110, 21) << "Set Target" << 0 << false << true;
    QTest::newRow("Reload") << "JvXPButton1" << QRect(224, 32, 110, 21) << "Reload" << 0 << false << true;
    QTest::newRow("Cancel") << "JvXPButton4" << QRect(223, 61, 110, 21) << "Cancel" << 0 << false << true;
}

void TestDialogLayout::controls()
{
    // Only four columns are fetched here; QTEST fetches "caption" and "enabled" by itself.
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(int, fontPixels);
    QFETCH(bool, bold);
    QWidget *widget = control(*m_app->form2, name);
    // Ends the row with the missing name in the message, before the pointer is used below.
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(widget->pos(), geometry.topLeft());
    // A label's width depends on the fonts of the machine, so for -1 the test only asks that the
    // caption is not cut off. Its height is not checked.
    if (geometry.width() > 0)
        QCOMPARE(widget->size(), geometry.size());
    else
        QVERIFY(widget->width() >= widget->fontMetrics().horizontalAdvance(captionOf(widget)));
    QTEST(captionOf(widget), "caption");
    // With fontPixels 0 the dialog's own size is expected, with 16 exactly 16.
    QCOMPARE(widget->font().pixelSize(), fontPixels ? fontPixels : m_app->form2->font().pixelSize());
    QCOMPARE(widget->font().bold(), bold);
    QTEST(widget->isEnabled(), "enabled");
}

void TestDialogLayout::tabOrder()
{
    const TForm2 &dialog = *m_app->form2;
    // MAC_ADDRESS is listed although it is disabled: the focus chain holds disabled widgets too,
    // and only the Tab key passes over them.
    const QList<QWidget *> expected{dialog.JvXPButton3, dialog.JvXPButton4, dialog.MAC_ADDRESS, dialog.HOSTNAME,
                                    dialog.JvXPButton1, dialog.DHCP,        dialog.NTP,         dialog.IP_ADDRESS,
                                    dialog.MASK_ADDRESS, dialog.GW_ADDRESS, dialog.NTP_ADDRESS};
    // The address fields' inner parts sit in the chain as well; only the
    // controls themselves count here.
    QList<QWidget *> chain;
    QWidget *widget = dialog.JvXPButton3;
    // The focus chain is a ring, so the walk ends on coming back to its first button. The test
    // stands at the bottom because at the top it would end the loop before the first step.
    do {
        if (expected.contains(widget) && !chain.contains(widget))
            chain << widget;
        widget = widget->nextInFocusChain();
    } while (widget != dialog.JvXPButton3);
    // Comparing whole lists catches a control missing from the chain as well as a wrong order.
    QCOMPARE(chain, expected);
}

void TestDialogLayout::hostnameTypingStopsAtTwelve()
{
    TForm2 &dialog = *m_app->form2;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.HOSTNAME->setFocus();
    // Sixteen letters are typed, A to P; the last four, M to P, must be refused.
    QTest::keyClicks(dialog.HOSTNAME, QStringLiteral("ABCDEFGHIJKLMNOP"));
    QCOMPARE(dialog.HOSTNAME->text(), QStringLiteral("ABCDEFGHIJKL"));

    // A 13-letter name from a unit shows whole, and typing cannot lengthen
    // it, nor bring it back to 13 once it is shorter.
    dialog.applyAnswer(unitlink::ReceiveBuffer(hexBytes("7B 03 7D 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D")));
    // The name starts after the three bytes 7B 03 7D, and 41 to 4D are the thirteen letters A to
    // M. The limit on typing must not shorten a name that a unit reports.
    QCOMPARE(dialog.HOSTNAME->text(), QStringLiteral("ABCDEFGHIJKLM"));
    QTest::keyClicks(dialog.HOSTNAME, QStringLiteral("Z"));
    QCOMPARE(dialog.HOSTNAME->text(), QStringLiteral("ABCDEFGHIJKLM"));
    // Backspace removes the M and leaves twelve letters, which is already the limit, so the Z that
    // follows is refused.
    QTest::keyClick(dialog.HOSTNAME, Qt::Key_Backspace);
    QTest::keyClicks(dialog.HOSTNAME, QStringLiteral("Z"));
    QCOMPARE(dialog.HOSTNAME->text(), QStringLiteral("ABCDEFGHIJKL"));
}

QTEST_MAIN(TestDialogLayout)
#include "tst_dialoglayout.moc"
