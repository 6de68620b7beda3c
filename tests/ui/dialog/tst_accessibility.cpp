// What a screen reader finds in both windows, walked through Qt's
// accessibility interfaces: the unit list and the log as tables whose cells
// read the rows' texts and whose columns carry the captions, and every field
// of the dialog named by its caption, the address fields reading as one
// dotted text, the MAC field read only but with its text.

#include "DialogFixture.h"

#include <QAccessible>
#include <QClipboard>
#include <QLabel>

#include <algorithm>
#include <functional>

using ui::MainWindow;

namespace {

// The first interface under root, depth first, that matches.
QAccessibleInterface *find(QAccessibleInterface *root, const std::function<bool(QAccessibleInterface *)> &matches)
{
    // A null root counts as no match, so callers can pass on whatever a query or child() returns,
    // and the recursion needs no check of its own.
    if (!root)
        return nullptr;
    if (matches(root))
        return root;
    for (int i = 0; i < root->childCount(); ++i)
        if (QAccessibleInterface *found = find(root->child(i), matches))
            return found;
    return nullptr;
}

// The role is needed beside the name because several objects share one caption: "NTP" is a check
// box, a label and an address field. The name must match exactly, and null comes back when nothing
// does.
QAccessibleInterface *named(QWidget *window, QAccessible::Role role, const QString &name)
{
    return find(QAccessible::queryAccessibleInterface(window), [&](QAccessibleInterface *candidate) {
        return candidate->role() == role && candidate->text(QAccessible::Name) == name;
    });
}

QStringList rowCells(QAccessibleTableInterface &table, int row)
{
    QStringList texts;
    for (int col = 0; col < table.columnCount(); ++col) {
        QAccessibleInterface *cell = table.cellAt(row, col);
        // A missing cell leaves a mark instead of being skipped, so the list keeps one entry per
        // column and a failed comparison shows which column lacks its cell.
        texts << (cell ? cell->text(QAccessible::Name) : QStringLiteral("<none>"));
    }
    return texts;
}

QStringList columnNames(QAccessibleTableInterface &table)
{
    QStringList names;
    for (int col = 0; col < table.columnCount(); ++col)
        names << table.columnDescription(col);
    return names;
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init and cleanup around each test function and each data row, so every row of
    // dialogFields gets fresh windows.
    void init() { m_fixture = std::make_unique<DialogFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void tablesReadTheirRows();
    void dialogFields_data();
    void dialogFields();
    void addressFieldReadsAsOneText();
    void macFieldIsReadOnlyAndLooksDisabled();

private:
    std::unique_ptr<DialogFixture> m_fixture;
};

void TestAccessibility::tablesReadTheirRows()
{
    DialogFixture &f = *m_fixture;
    // The last two bytes, 55 31, are the text "U1", which the log's Message column is expected to
    // show below.
    f.session.handleDatagram(receivedFrom("10.0.0.5", 4000, "7B C8 7D 55 31"));
    f.app.showLoggedRows();

    QAccessibleInterface *units = named(&f.mainWindow, QAccessible::Table, QStringLiteral("Units"));
    QVERIFY(units);
    QAccessibleTableInterface *unitTable = units->tableInterface();
    QVERIFY(unitTable);
    QCOMPARE(columnNames(*unitTable), (QStringList{"IP", "SRC-Port", "DST-Port"}));
    // A single answer gives a table of two rows; the unit itself is read from row 0.
    QCOMPARE(unitTable->rowCount(), 2);
    QCOMPARE(rowCells(*unitTable, 0), (QStringList{"10.0.0.5", "4000", "33333"}));

    QAccessibleInterface *log = named(&f.mainWindow, QAccessible::Table, QStringLiteral("Event log"));
    QVERIFY(log);
    QAccessibleTableInterface *logTable = log->tableInterface();
    QVERIFY(logTable);
    QCOMPARE(columnNames(*logTable), (QStringList{"Time", "Unit IP", "Port", "Message"}));
    // The time differs from run to run, so it is left out here and compared on the next line with
    // what the fixture reads from the same row.
    QCOMPARE(rowCells(*logTable, 0).mid(1), (QStringList{"10.0.0.5", "4000", "U1"}));
    QCOMPARE(rowCells(*logTable, 0).first(), f.app.logRow(0).first());
}

void TestAccessibility::dialogFields_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("role");

    // The role travels as an int, a type that QTest columns take without a metatype declaration,
    // and is cast back in dialogFields.
    const int text = QAccessible::EditableText;
    QTest::newRow("MAC") << "MAC" << "macEdit" << text;
    QTest::newRow("IP") << "IP" << "ipEdit" << text;
    QTest::newRow("Mask") << "Mask" << "netmaskEdit" << text;
    QTest::newRow("GW") << "GW" << "gatewayEdit" << text;
    QTest::newRow("NTP") << "NTP" << "ntpServerEdit" << text;
    QTest::newRow("Hostname") << "Hostname" << "hostNameEdit" << text;
    QTest::newRow("DHCP") << "DHCP" << "dhcpCheck" << int(QAccessible::CheckBox);
    // Same caption as the NTP address row above; only the role tells the two apart.
    QTest::newRow("NTP check box") << "NTP" << "ntpCheck" << int(QAccessible::CheckBox);
}

void TestAccessibility::dialogFields()
{
    QFETCH(QString, caption);
    QFETCH(QString, field);
    QFETCH(int, role);
    ui::UnitSettingsDialog &dialog = m_fixture->dialog;
    QAccessibleInterface *found = named(&dialog, QAccessible::Role(role), caption);
    QVERIFY(found);
    // The object name proves that the search hit the intended widget and not another one with the
    // same role and name.
    QCOMPARE(found->object()->objectName(), field);
    // The caption says which field it labels.
    if (role == QAccessible::EditableText) {
        const auto labels = found->relations(QAccessible::Label);
        // any_of is false for an empty list, so a field with no label at all fails here too. Check
        // boxes are left out because they carry their caption themselves.
        QVERIFY(std::any_of(labels.begin(), labels.end(), [&](const auto &relation) {
            return relation.first->text(QAccessible::Name) == caption;
        }));
    }
}

void TestAccessibility::addressFieldReadsAsOneText()
{
    ui::UnitSettingsDialog &dialog = m_fixture->dialog;
    dialog.gatewayEdit->setText(QStringLiteral("127.0.0.50"));
    QAccessibleInterface *gateway = named(&dialog, QAccessible::EditableText, QStringLiteral("GW"));
    QVERIFY(gateway);
    QCOMPARE(gateway->text(QAccessible::Value), QStringLiteral("127.0.0.50"));
    QAccessibleTextInterface *text = gateway->textInterface();
    QVERIFY(text);
    // The end offset is exclusive, so 0 to characterCount() takes the whole text, here 10
    // characters.
    QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("127.0.0.50"));
    QStringList parts;
    for (int i = 0; i < gateway->childCount(); ++i)
        parts << gateway->child(i)->text(QAccessible::Name) + u'=' + gateway->child(i)->text(QAccessible::Value);
    // Comparing the whole list also fixes the number and order of the children: a fifth child,
    // such as one for a dot, would fail the test.
    QCOMPARE(parts, (QStringList{"first octet=127", "second octet=0", "third octet=0", "fourth octet=50"}));
}

void TestAccessibility::macFieldIsReadOnlyAndLooksDisabled()
{
    ui::UnitSettingsDialog &dialog = m_fixture->dialog;
    dialog.macEdit->setText(QStringLiteral("00-1A-2B-3C-4D-5E"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QAccessibleInterface *mac = named(&dialog, QAccessible::EditableText, QStringLiteral("MAC"));
    QVERIFY(mac);
    QCOMPARE(mac->text(QAccessible::Value), QStringLiteral("00-1A-2B-3C-4D-5E"));
    QVERIFY(mac->state().readOnly);
    // This is where read only differs from disabled: a disabled widget cannot take the focus, so
    // the keyboard could not reach its text.
    QVERIFY(mac->state().focusable);

    // Its text can be taken.
    dialog.macEdit->setFocus();
    // Copying takes the selection only, so without this step Ctrl+C would leave the clipboard as
    // it was.
    dialog.macEdit->selectAll();
    QTest::keyClick(dialog.macEdit, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("00-1A-2B-3C-4D-5E"));

    // Unfocused, it shows as it did when it was disabled.
    dialog.macEdit->deselect();
    // The selection and the focus are both removed before the picture is taken, since either could
    // change how the field is painted and the images are compared pixel by pixel.
    dialog.hostNameEdit->setFocus();
    const QImage readOnly = dialog.macEdit->grab().toImage();
    dialog.macEdit->setEnabled(false);
    const QImage disabled = dialog.macEdit->grab().toImage();
    QCOMPARE(readOnly, disabled);
}

// Widgets, focus and the clipboard need a full QApplication, which this macro creates.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
