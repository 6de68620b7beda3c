// The settings dialog as the user first meets it: its window, where each
// control sits and what it says, the tab order, and what typing may do.

#include "AppFixture.h"
#include "TestDatagrams.h"
#include "ui/widgets/IpAddressEdit.h"
#include "ui/widgets/MaskedEdit.h"
#include "ui/widgets/StyledShape.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using ui::UnitSettingsDialog;

namespace {

// A control by object name, or an unnamed label by its caption ("label:MAC").
QWidget *control(const UnitSettingsDialog &dialog, const QString &name)
{
    if (!name.startsWith(QLatin1String("label:")))
        return dialog.findChild<QWidget *>(name);
    // 6 is the length of "label:", so "label:MAC" leaves "MAC".
    const QString caption = name.mid(6);
    for (QLabel *label : dialog.findChildren<QLabel *>()) {
        // The caption must match in full, and the first match wins, so a second label with the
        // same text would never be reached.
        if (label->text() == caption)
            return label;
    }
    return nullptr;
}

// Gives one text for widgets that share no common text() method, by trying each class in turn.
// QAbstractButton covers both the check boxes and the push buttons.
QString captionOf(const QWidget *widget)
{
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *address = qobject_cast<const ui::IpAddressEdit *>(widget))
        return address->text();
    if (const auto *mac = qobject_cast<const ui::MaskedEdit *>(widget))
        return mac->text();
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->text();
    // Any other widget counts as having an empty caption, which is what the fieldsBackground row
    // expects.
    return {};
}

} // namespace

class TestDialogLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test function and each row of controls() starts with newly made windows, so what one
    // test shows or types cannot reach the next.
    void init() { m_app = std::make_unique<AppFixture>(); }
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
    UnitSettingsDialog &dialog = *m_app->dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("unitSettingsDialog"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Change Settings on PELLAR200"));
    QCOMPARE(dialog.size(), QSize(341, 260));
    // Minimum and maximum equal to the size mean that the user cannot resize the window, which the
    // fixed positions in controls_data rely on.
    QCOMPARE(dialog.minimumSize(), QSize(341, 260));
    QCOMPARE(dialog.maximumSize(), QSize(341, 260));
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.font().pixelSize(), 11);
    QCOMPARE(dialog.reloadTimer->interval(), 50);
    // The timer must be idle while the dialog is hidden, so that making the window alone starts no
    // reload.
    QVERIFY(!dialog.reloadTimer->isActive());
    // Push buttons in a QDialog are autoDefault unless told otherwise, and Enter in a field would
    // then press one of them.
    for (QPushButton *button : {dialog.setTargetButton, dialog.reloadButton, dialog.cancelButton}) {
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

    QTest::newRow("fieldsBackground") << "fieldsBackground" << QRect(3, 5, 211, 249) << "" << 0 << false << true;
    QTest::newRow("dhcpCheck") << "dhcpCheck" << QRect(36, 21, 97, 17) << "DHCP" << 11 << true << true;
    QTest::newRow("ntpCheck") << "ntpCheck" << QRect(36, 45, 97, 17) << "NTP" << 11 << true << true;
    // A width of -1 sends the label to the minimum width check in controls(); only its top left
    // corner is compared exactly.
    QTest::newRow("MAC label") << "label:MAC" << QRect(8, 77, -1, -1) << "MAC" << 16 << true << true;
    // The empty MAC mask shows its underscores. The field counts as enabled, although it is read
    // only.
    QTest::newRow("macEdit") << "macEdit" << QRect(56, 77, 144, 24) << "__-__-__-__-__-__" << 13 << false << true;
    QTest::newRow("IP label") << "label:IP" << QRect(8, 109, -1, -1) << "IP" << 16 << true << true;
    // With 0 the font size falls back to the dialog's own, 11 pixels according to window().
    QTest::newRow("ipEdit") << "ipEdit" << QRect(56, 109, 150, 21) << "0.0.0.0" << 0 << false << true;
    QTest::newRow("Mask label") << "label:Mask" << QRect(8, 133, -1, -1) << "Mask" << 16 << true << true;
    QTest::newRow("netmaskEdit") << "netmaskEdit" << QRect(56, 133, 150, 21) << "0.0.0.0" << 0 << false << true;
    QTest::newRow("GW label") << "label:GW" << QRect(8, 157, -1, -1) << "GW" << 16 << true << true;
    QTest::newRow("gatewayEdit") << "gatewayEdit" << QRect(56, 157, 150, 21) << "0.0.0.0" << 0 << false << true;
    QTest::newRow("NTP label") << "label:NTP" << QRect(8, 181, -1, -1) << "NTP" << 16 << true << true;
    QTest::newRow("ntpServerEdit") << "ntpServerEdit" << QRect(56, 181, 150, 21) << "0.0.0.0" << 0 << false << true;
    QTest::newRow("name hint") << "label:Name (max 12 Characters)" << QRect(72, 209, -1, -1)
                               << "Name (max 12 Characters)" << 11 << false << true;
    QTest::newRow("Hostname label") << "label:Hostname" << QRect(8, 221, -1, -1) << "Hostname" << 11 << true << true;
    QTest::newRow("hostNameEdit") << "hostNameEdit" << QRect(68, 221, 128, 19) << "" << 0 << false << true;
    QTest::newRow("Set Target") << "setTargetButton" << QRect(223, 5, 110, 21) << "Set Target" << 0 << false << true;
    QTest::newRow("Reload") << "reloadButton" << QRect(224, 32, 110, 21) << "Reload" << 0 << false << true;
    QTest::newRow("Cancel") << "cancelButton" << QRect(223, 61, 110, 21) << "Cancel" << 0 << false << true;
}

void TestDialogLayout::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(int, fontPixels);
    QFETCH(bool, bold);
    // The caption and enabled columns are not fetched, because QTEST below reads them by name.
    QWidget *widget = control(*m_app->dialog, name);
    QVERIFY2(widget, qPrintable(name));
    // pos() is relative to the parent widget, so moving a control into a container would change
    // the value compared here even if it stayed in place on the screen.
    QCOMPARE(widget->pos(), geometry.topLeft());
    if (geometry.width() > 0)
        QCOMPARE(widget->size(), geometry.size());
    else
        QVERIFY(widget->width() >= widget->fontMetrics().horizontalAdvance(captionOf(widget)));
    QTEST(captionOf(widget), "caption");
    QCOMPARE(widget->font().pixelSize(), fontPixels ? fontPixels : m_app->dialog->font().pixelSize());
    QCOMPARE(widget->font().bold(), bold);
    QTEST(widget->isEnabled(), "enabled");
}

void TestDialogLayout::tabOrder()
{
    const UnitSettingsDialog &dialog = *m_app->dialog;
    // This order is not the one on the screen: Cancel comes second, and Reload stands between the
    // host name and the check boxes.
    const QList<QWidget *> expected{dialog.setTargetButton, dialog.cancelButton, dialog.macEdit,
                                    dialog.hostNameEdit,    dialog.reloadButton, dialog.dhcpCheck,
                                    dialog.ntpCheck,        dialog.ipEdit,       dialog.netmaskEdit,
                                    dialog.gatewayEdit,     dialog.ntpServerEdit};
    // The address fields' inner parts sit in the chain as well; only the
    // controls themselves count here.
    QList<QWidget *> chain;
    QWidget *widget = dialog.setTargetButton;
    // The focus chain is a ring, so the walk ends when it is back at its start. Starting at the
    // first expected control makes the two lists line up, and a control missing from the chain
    // leaves the list short and fails the comparison.
    do {
        if (expected.contains(widget) && !chain.contains(widget))
            chain << widget;
        widget = widget->nextInFocusChain();
    } while (widget != dialog.setTargetButton);
    QCOMPARE(chain, expected);
}

void TestDialogLayout::hostnameTypingStopsAtTwelve()
{
    UnitSettingsDialog &dialog = *m_app->dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.hostNameEdit->setFocus();
    QTest::keyClicks(dialog.hostNameEdit, QStringLiteral("ABCDEFGHIJKLMNOP"));
    // Sixteen letters were typed, and the last four, M to P, are refused.
    QCOMPARE(dialog.hostNameEdit->text(), QStringLiteral("ABCDEFGHIJKL"));

    // A 13-letter name from a unit shows whole, and typing cannot lengthen
    // it, nor bring it back to 13 once it is shorter.
    m_app->session->handleDatagram(
        receivedFrom("127.0.0.3", core::UNIT_PORT, "7B 03 7D 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D"));
    // The bytes 41 to 4D are the letters A to M. A plain QLineEdit maxLength of 12 would also cut
    // text set by code and lose the M, so the limit has to act on typing alone.
    QCOMPARE(dialog.hostNameEdit->text(), QStringLiteral("ABCDEFGHIJKLM"));
    QTest::keyClicks(dialog.hostNameEdit, QStringLiteral("Z"));
    QCOMPARE(dialog.hostNameEdit->text(), QStringLiteral("ABCDEFGHIJKLM"));
    // Backspace takes the M and leaves 12 letters. That is already the limit for typing, so the Z
    // that follows is refused and the name stays at 12.
    QTest::keyClick(dialog.hostNameEdit, Qt::Key_Backspace);
    QTest::keyClicks(dialog.hostNameEdit, QStringLiteral("Z"));
    QCOMPARE(dialog.hostNameEdit->text(), QStringLiteral("ABCDEFGHIJKL"));
}

QTEST_MAIN(TestDialogLayout)
#include "tst_dialoglayout.moc"
