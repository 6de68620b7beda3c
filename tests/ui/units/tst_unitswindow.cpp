// The units window against five simulated units in the private network,
// offscreen: opened from the keyboard, every unit read at once while the
// main window lists and logs them, cells edited in place, a plan imported, an
// export that reads back as no change, and edits previewed and applied.

#include "AppFixture.h"
#include "PlanRuleCases.h"
#include "UnitSimProcess.h"
#include "core/settings/SettingTable.h"
#include "core/units/ApplyPreviewModel.h"
#include "core/units/UnitsTableModel.h"
#include "ui/files/OpenPathPrompt.h"
#include "ui/files/SavePathPrompt.h"
#include "ui/grids/UnitListModel.h"
#include "ui/mainwindow/UnitListMenu.h"
#include "ui/units/ApplyPreviewDialog.h"
#include "ui/units/UnitsWindow.h"
#include "ui/widgets/IpAddressEdit.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <algorithm>
#include <memory>

using Model = core::UnitsTableModel;
using Preview = core::ApplyPreviewModel;

// QTest keeps a data column's values in a QVariant, so the rule case needs a metatype before
// addColumn and QFETCH can name it. The macro specialises a Qt template and has to stand at global
// scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(PlanRuleCase)

namespace {

constexpr int UNITS = 5;
// An upper bound, not a delay: the waits that use it return as soon as their condition holds.
constexpr int READING_LIMIT_MS = 15000;
// The reading's own answers: eight per unit, beside the discovery's one.
constexpr int LOGGED_PER_UNIT = 9;
// Each unit is read before and after its settings.
constexpr int APPLY_LIMIT_MS = 30000;
// What one unit is sent when its settings are applied, whichever cell was edited: a single changed
// host name still costs seven messages. It has to equal the size of SETTING_CODES, since the
// counts taken from the log are compared with multiples of it.
constexpr int SETTING_MESSAGES = 7;
// The setting messages' codes, as the simulator's log shows them.
const QSet<QString> SETTING_CODES{"01", "02", "03", "0A", "0B", "0C", "0E"};

// Unit k of the simulator (from 1) answers from 127.0.0.(k+1), named unitk.
QString simMac(int unit)
{
    // The last byte is the unit's number plus one in two upper-case hex digits: unit 1 gives
    // 02-00-7F-00-00-02 and unit 5 gives 02-00-7F-00-00-06. Rows are found by comparing this text
    // with the MAC column's, so case and padding must match what the table shows.
    return QStringLiteral("02-00-7F-00-00-") + QString::number(unit + 1, 16).rightJustified(2, u'0').toUpper();
}

// A cell of the preview as it shows it.
QString previewText(const ui::ApplyPreviewDialog &preview, int row, int column)
{
    // A cell without data gives an empty string, which is how the tests see that a refused row has
    // no place in the order.
    return preview.unitsTree->model()->index(row, column).data().toString();
}

int previewRows(const ui::ApplyPreviewDialog &preview)
{
    return preview.unitsTree->model()->rowCount();
}

// The table's column of a setting, by the name a plan file gives it.
int columnNamed(const QString &key)
{
    // Columns that stand for no setting yield an empty item and are passed over; only the others
    // have a key to compare.
    for (int column = 0; column < Model::COLUMN_COUNT; ++column)
        if (const auto item = Model::itemOf(column); item && QLatin1String(core::itemKey(*item)) == key)
            return column;
    // An unknown key is not reported here: cell() then makes an invalid index of the column,
    // setData returns false on it, and the check around edit() fails with the key in its message.
    return -1;
}

// One simulator, one application and one scratch folder for a single test or data row, so nothing
// a unit was sent carries over to the next. The order of use is fixed: check started, then call
// openAndRead(), which sets the window pointer that the other helpers go through, and call
// settingMessagesUntilStopped() last, since it ends the simulator.
struct UnitsFixture {
    explicit UnitsFixture(const QStringList &simArguments = {})
    {
        // Extra arguments follow the unit count, which lets a data row give the simulator another
        // behaviour while the number of units stays the same.
        started = sim.start(QStringList{"--units", QString::number(UNITS)} + simArguments);
    }
    ~UnitsFixture()
    {
        // The askers are set through free functions and not on the window, so they would outlive
        // this fixture and answer the next test with a path in a folder that has been removed.
        ui::setSavePathAsker({});
        ui::setOpenPathAsker({});
    }

    // Ctrl+U in the main window, then the reading it starts, to its end.
    bool openAndRead()
    {
        QTest::keyClick(app.mainWindow, Qt::Key_U, Qt::ControlModifier);
        window = &app.mainWindow->unitsWindow();
        // The spy is connected after the key press has started the reading. That is early enough
        // because the reading's end arrives through the event loop, which next runs in wait(). If
        // the window did not open, the function returns false without waiting.
        QSignalSpy finished(window, &ui::UnitsWindow::readingFinished);
        return window->isVisible() && finished.wait(READING_LIMIT_MS);
    }

    // The table's row for a unit, as the view shows it.
    QModelIndex cell(int unit, int column) const
    {
        // Looked up by MAC, since a unit's number says nothing about its row once the proxy sorts.
        // The index is not persistent: after edits, readings or results, ask for it again. A unit
        // that is not listed gives an invalid index, which reads as empty text and takes no edit.
        for (int row = 0; row < window->proxy->rowCount(); ++row)
            if (window->proxy->index(row, Model::MAC).data().toString() == simMac(unit))
                return window->proxy->index(row, column);
        return {};
    }

    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        // A short write counts as a failure too, and both failures give an empty path. On success
        // the file is closed, and so flushed, as the function returns, before anyone imports it.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }

    bool edit(int unit, int column, const QString &value) const
    {
        // Goes through the proxy's setData, without opening an editor, and returns false when the
        // value is not taken. Limits that belong to an editor widget are therefore not exercised
        // this way; editsCellsInPlace() does that.
        return window->proxy->setData(cell(unit, column), value);
    }

    QString result(int unit) const { return cell(unit, Model::RESULT).data().toString(); }

    // "Apply changes...": the preview it opens once the edits are planned.
    ui::ApplyPreviewDialog *preview() const
    {
        // The click only starts the planning, and the dialog appears in a later pass of the event
        // loop, hence the wait. The result is null if it never shows. The dialog goes away once it
        // is answered, so callers must copy any text they need before they click its button.
        window->applyButton->click();
        const bool shown
            = QTest::qWaitFor([this] { return window->previewDialog && window->previewDialog->isVisible(); });
        return shown ? window->previewDialog.data() : nullptr;
    }

    // The simulator's log is taken in as it ends.
    int settingMessagesUntilStopped()
    {
        // Stopping comes first because the log is complete only then; counting earlier would miss
        // messages.
        sim.stop();
        const QList<Received> received = sim.received();
        // A datagram's code is the second of its space-separated hex bytes, as section() counts
        // from 0: "xx 0A yy" gives "0A". Datagrams with other codes, such as those of the
        // readings, are not counted.
        return int(std::count_if(received.begin(), received.end(), [](const Received &datagram) {
            return SETTING_CODES.contains(datagram.hex.section(u' ', 1, 1));
        }));
    }

    void importFrom(const QString &path)
    {
        // Stands in for the file dialog, which would block an offscreen run. The answer stays in
        // force until the next import replaces it or the fixture's destructor clears it.
        ui::setOpenPathAsker([path](QWidget *, const QString &, const QString &) { return path; });
        window->importButton->click();
    }

    // Members are destroyed in reverse order, so the scratch folder goes first, then the
    // application with its windows, and the simulator last. The application thus never outlives
    // the units it may still be talking to.
    UnitSimProcess sim;
    bool started = false;
    AppFixture app;
    // Not owned: it points at the main window's own units window and is null until openAndRead()
    // has run.
    ui::UnitsWindow *window = nullptr;
    QTemporaryDir folder;
};

// One edit as a data row lists it: the unit counted from 1, a column of the units table, and the
// value as text.
struct CellEdit {
    int unit;
    int column;
    QString value;
};

} // namespace

// Declared here because it needs CellEdit complete and must be at global scope, yet before the
// data function that adds a column of this type.
Q_DECLARE_METATYPE(QList<CellEdit>)

class TestUnitsWindow final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsEveryUnitWhenOpened();
    void editsCellsInPlace();
    void importsPlanIntoEdits();
    void exportReadsBackAsNoChange();
    void appliesEditsAfterPreview();
    void cancelStopsBetweenUnits();
    void refusedRowIsNotSent();
    // Qt Test runs the slot with the _data suffix first and then the plain one once for each row
    // it added. Each run builds its own fixture and so its own simulator.
    void previewHoldsPlanRules_data();
    void previewHoldsPlanRules();
    void showsUnitsChangedUnasked_data();
    void showsUnitsChangedUnasked();
};

void TestUnitsWindow::readsEveryUnitWhenOpened()
{
    UnitsFixture f;
    QVERIFY(f.started);
    ui::MainWindow &main = *f.app.mainWindow;
    // A unit picked before the reading stays picked after it.
    main.discoverUnits();
    // The list holds one row more than there are units. Waiting for the full count keeps the pick
    // below from landing on a row that is still to move; the same count after the reading shows
    // that no unit was listed twice.
    QTRY_COMPARE(main.unitListModel->rowCount(), UNITS + 1);
    main.pickUnitRow(2);
    QVERIFY(main.setupUnitButton->isEnabled());
    // Kept as text and compared with the settings dialog's address field after the reading, which
    // lists the units afresh and might have lost the pick.
    const QString picked = f.app.unitRow(2).first();

    QVERIFY(f.openAndRead());
    QCOMPARE(f.window->windowTitle(), QStringLiteral("Units - PELLAR UDP"));
    QVERIFY(!f.window->isModal());
    QCOMPARE(f.window->table->model()->rowCount(), UNITS);
    for (int unit = 1; unit <= UNITS; ++unit) {
        QCOMPARE(f.cell(unit, Model::ADDRESS).data().toString(), QStringLiteral("127.0.0.%1").arg(unit + 1));
        QCOMPARE(f.cell(unit, Model::HOST_NAME).data().toString(), QStringLiteral("unit%1").arg(unit));
        QCOMPARE(f.cell(unit, Model::STATUS).data().toString(), QStringLiteral("ok"));
    }
    QCOMPARE(f.window->progressBar->value(), UNITS);
    // The columns fit what they show; the last stretches to the edge.
    const QTableView &table = *f.window->table;
    // QTableView makes sizeHintForColumn() protected while its base class has it public, so the
    // call goes through a reference to the base.
    const QAbstractItemView &view = table;
    for (int column = 0; column < Model::COLUMN_COUNT - 1; ++column)
        QTRY_COMPARE(table.columnWidth(column),
                     std::max(view.sizeHintForColumn(column), table.horizontalHeader()->sectionSizeHint(column)));
    QVERIFY(f.window->readAllButton->isEnabled());
    QVERIFY(!f.window->cancelButton->isEnabled());

    // The main window listed them again and logged every answer.
    QCOMPARE(main.unitListModel->rowCount(), UNITS + 1);
    // One row of the log is left out of the count, and at least 5 * 9 = 45 must remain. It is a
    // lower bound because other traffic may be logged as well.
    f.app.showLoggedRows();
    QVERIFY2(main.eventLogModel->rowCount() - 1 >= UNITS * LOGGED_PER_UNIT,
             qPrintable(QString::number(main.eventLogModel->rowCount())));
    QVERIFY(main.setupUnitButton->isEnabled());
    QCOMPARE(f.app.dialog->ipEdit->text(), picked);

    // The menu's entry opens the same window; closing keeps it for the session.
    f.window->close();
    // Opening the window by the menu starts a reading again, even for a window that was only
    // closed. It is cancelled and waited out, since cancelling does not have to take effect at
    // once and the fixture should not be torn down in the middle of a reading.
    main.unitListMenu->allUnitsAction->trigger();
    QVERIFY(f.window->isVisible());
    QCOMPARE(&main.unitsWindow(), f.window);
    QVERIFY(f.window->isReading());
    f.window->cancelReading();
    QTRY_VERIFY(!f.window->isReading());
    QVERIFY(f.app.boxTexts.isEmpty());
}

void TestUnitsWindow::editsCellsInPlace()
{
    UnitsFixture f;
    QVERIFY(f.started);
    QVERIFY(f.openAndRead());
    QTableView &table = *f.window->table;

    // The host name, typed after F2; at most twelve characters are taken.
    table.setFocus();
    table.setCurrentIndex(f.cell(1, Model::HOST_NAME));
    QTest::keyClick(&table, Qt::Key_F2);
    // The view makes its open editor a child of the viewport, so the line edit found there is the
    // one F2 opened. Selecting all first makes the typing replace the old name; of the 15
    // characters typed, the first 12 remain, "north-gate-1".
    auto *name = table.viewport()->findChild<QLineEdit *>();
    QVERIFY(name);
    name->selectAll();
    QTest::keyClicks(name, "north-gate-1234");
    QTest::keyClick(name, Qt::Key_Return);
    // The editor hands its text over at the next pass of the event loop.
    QTRY_COMPARE(f.cell(1, Model::HOST_NAME).data().toString(), QStringLiteral("north-gate-1"));

    // DHCP, chosen on / off.
    table.setCurrentIndex(f.cell(3, Model::DHCP));
    QTest::keyClick(&table, Qt::Key_F2);
    auto *flag = table.viewport()->findChild<QComboBox *>();
    QVERIFY(flag);
    flag->setCurrentIndex(flag->findText("on"));
    QTest::keyClick(flag, Qt::Key_Return);
    QTRY_COMPARE(f.cell(3, Model::DHCP).data().toString(), QStringLiteral("on"));

    // The gateway, through the dialog's address field.
    const QModelIndex gateway = f.cell(3, Model::GATEWAY);
    QAbstractItemDelegate &delegate = *table.itemDelegate();
    // The delegate is driven by hand through the steps a view takes: create, fill, commit. The
    // view did not make this editor and will not close it, so the unique_ptr deletes it. Its value
    // is reached through the "text" property, which spares the test from knowing the widget's
    // type.
    std::unique_ptr<QWidget> editor(delegate.createEditor(table.viewport(), {}, gateway));
    delegate.setEditorData(editor.get(), gateway);
    QCOMPARE(editor->property("text").toString(), QStringLiteral("127.0.0.1"));
    editor->setProperty("text", QStringLiteral("127.0.0.254"));
    delegate.setModelData(editor.get(), table.model(), gateway);

    for (const QModelIndex &edited : {f.cell(1, Model::HOST_NAME), f.cell(3, Model::DHCP), f.cell(3, Model::GATEWAY)})
        QVERIFY(edited.data(Model::EditedRole).toBool());
    QVERIFY(!f.cell(1, Model::DHCP).data(Model::EditedRole).toBool());
    // Three edits on two units make two plan rows, because a unit's edits are gathered in one:
    // unit 3's row holds both the DHCP flag and the gateway.
    const std::vector<core::PlanRow> planned = f.window->model->editedSettings();
    QCOMPARE(planned.size(), std::size_t(2));
    QCOMPARE(planned[0].hostName, std::optional<core::Text8>("north-gate-1"));
    QCOMPARE(planned[1].dhcp, std::optional(true));
    QCOMPARE(planned[1].gateway, std::optional(core::Octets{127, 0, 0, 254}));

    QVERIFY(f.window->revertButton->isEnabled());
    f.window->revertButton->click();
    QVERIFY(!f.window->model->hasEdits());
    QCOMPARE(f.cell(1, Model::HOST_NAME).data().toString(), QStringLiteral("unit1"));
    QVERIFY(!f.window->revertButton->isEnabled());
}

void TestUnitsWindow::importsPlanIntoEdits()
{
    UnitsFixture f;
    QVERIFY(f.started);
    QVERIFY(f.openAndRead());

    const QByteArray header = "mac,hostname,ip\r\n";
    // A refused plan changes nothing and says where it went wrong.
    f.importFrom(f.writeFile("refused.csv", header + simMac(1).toLatin1() + ",cam,127.0.0.999\r\n"));
    QVERIFY(!f.window->model->hasEdits());
    QVERIFY2(f.window->noticeLabel->text().contains("refused") && f.window->noticeLabel->text().contains("line 2"),
             qPrintable(f.window->noticeLabel->text()));

    f.importFrom(f.writeFile("plan.csv", header + simMac(1).toLatin1() + ",cam-1,\r\n" + simMac(4).toLatin1()
                                             + ",unit4,127.0.0.44\r\n02-00-7F-00-00-99,stranger,\r\n"));
    QCOMPARE(f.cell(1, Model::HOST_NAME).data().toString(), QStringLiteral("cam-1"));
    QVERIFY(f.cell(1, Model::HOST_NAME).data(Model::EditedRole).toBool());
    QVERIFY(!f.cell(4, Model::HOST_NAME).data(Model::EditedRole).toBool()); // as read
    QCOMPARE(f.cell(4, Model::IP).data().toString(), QStringLiteral("127.0.0.44"));
    QVERIFY(f.cell(4, Model::IP).data(Model::EditedRole).toBool());
    QVERIFY2(f.window->noticeLabel->text().contains("02-00-7F-00-00-99"), qPrintable(f.window->noticeLabel->text()));
}

void TestUnitsWindow::exportReadsBackAsNoChange()
{
    UnitsFixture f;
    QVERIFY(f.started);
    QVERIFY(f.openAndRead());
    // An edit is no part of the export.
    QVERIFY(f.window->proxy->setData(f.cell(2, Model::HOST_NAME), QStringLiteral("edited")));

    const QString path = f.folder.filePath("units.csv");
    ui::setSavePathAsker([path](QWidget *, const QString &, const QString &, const QString &) { return path; });
    f.window->exportButton->click();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.size(), UNITS + 2); // the header, a row per unit, and after the last line end nothing
    // Splitting at the line feed alone leaves the carriage return on every line, which also checks
    // that the file has CRLF line ends.
    QCOMPARE(lines[0],
             QByteArray("mac,address,interface,name,dhcp,ntp,hostname,ip,netmask,gateway,ntp_server,status\r"));
    // Still "unit2" although the table shows "edited" at this moment: the export writes what was
    // read.
    QVERIFY(lines[2].startsWith(simMac(2).toLatin1() + ",127.0.0.3,lo,UNIT-2,off,on,unit2,"));

    // Taken back first, so that any edit found after the import could only come from the exported
    // file itself.
    f.window->revertEdits();
    f.importFrom(path);
    QVERIFY2(!f.window->model->hasEdits(), qPrintable(f.window->noticeLabel->text()));
    QVERIFY(f.window->noticeLabel->text().contains("5 rows"));
}

void TestUnitsWindow::appliesEditsAfterPreview()
{
    UnitsFixture f;
    QVERIFY(f.started);
    QVERIFY(f.openAndRead());
    QVERIFY(!f.window->applyButton->isEnabled());
    QVERIFY(f.edit(1, Model::HOST_NAME, "cam-1"));
    QVERIFY(f.edit(2, Model::HOST_NAME, "cam-2"));
    QVERIFY(f.window->applyButton->isEnabled());

    // While the settings dialog, or anyone else, talks to the units.
    QObject other;
    // Only one holder at a time may talk to the units. The button has to follow the hold without
    // any edit changing, and the release must name the same holder.
    QVERIFY(f.app.session->tryHoldConversation(&other));
    QVERIFY(!f.window->applyButton->isEnabled());
    f.app.session->releaseConversation(&other);
    QVERIFY(f.window->applyButton->isEnabled());

    // The button keeps the focus through the planning, for the preview to
    // hand it back.
    f.window->applyButton->setFocus();
    ui::ApplyPreviewDialog *preview = f.preview();
    QVERIFY(preview);
    QVERIFY(preview->isVisible());
    // focusWidget() gives the window's own remembered focus child, so it can be checked while the
    // preview is the active window.
    QCOMPARE(f.window->focusWidget(), f.window->applyButton);
    QCOMPARE(previewRows(*preview), 2);
    for (int unit = 1; unit <= 2; ++unit) {
        const int row = unit - 1;
        QCOMPARE(previewText(*preview, row, Preview::ORDER), QString::number(unit));
        QCOMPARE(previewText(*preview, row, Preview::MAC), simMac(unit));
        QCOMPARE(previewText(*preview, row, Preview::ADDRESS), QStringLiteral("127.0.0.%1").arg(unit + 1));
        QCOMPARE(previewText(*preview, row, Preview::CHANGES),
                 QStringLiteral("hostname \"unit%1\" -> \"cam-%1\"").arg(unit));
        QCOMPARE(previewText(*preview, row, Preview::NOTE), QStringLiteral("to be sent"));
    }
    QCOMPARE(preview->summaryLabel->text(),
             QStringLiteral("2 of 2 units will be sent their settings, one after another in the order shown."));
    QVERIFY(preview->applyButton->isEnabled());

    preview->applyButton->click();
    // Checked with no wait in between: the run begins within the click, so there is no moment in
    // which a second run, an import or a cell edit could slip in.
    QVERIFY(f.window->isApplying());
    for (const QPushButton *button : {f.window->readAllButton, f.window->importButton, f.window->revertButton,
                                      f.window->applyButton})
        QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
    QVERIFY(f.window->cancelButton->isEnabled());
    QCOMPARE(f.window->table->editTriggers(), QAbstractItemView::NoEditTriggers);

    // Waiting for the second unit is enough. Units are sent their settings one after another in
    // the order shown, so the first one's result must be there by then.
    QTRY_COMPARE_WITH_TIMEOUT(f.result(2), QStringLiteral("applied"), APPLY_LIMIT_MS);
    QCOMPARE(f.result(1), QStringLiteral("applied"));
    QVERIFY(f.result(3).isEmpty());
    // At its end every unit is read once more for any that changed unasked.
    QTRY_VERIFY_WITH_TIMEOUT(!f.window->isApplying(), APPLY_LIMIT_MS);
    QVERIFY2(f.window->noticeLabel->text().startsWith("Applied to 2 of 2 units."),
             qPrintable(f.window->noticeLabel->text()));

    // Read again, the units hold the edits: they are no edits any more.
    QTRY_VERIFY_WITH_TIMEOUT(!f.window->isReading() && !f.window->model->hasEdits(), READING_LIMIT_MS);
    QCOMPARE(f.cell(1, Model::HOST_NAME).data().toString(), QStringLiteral("cam-1"));
    QVERIFY(!f.cell(1, Model::HOST_NAME).data(Model::EditedRole).toBool());
    QCOMPARE(f.result(1), QStringLiteral("applied"));
    QVERIFY(f.window->readAllButton->isEnabled());
    QVERIFY(f.window->table->editTriggers() != QAbstractItemView::NoEditTriggers);
    // Two units at seven messages make 14. A higher count would mean that a unit outside the plan,
    // or one of these two a second time, was sent settings.
    QCOMPARE(f.settingMessagesUntilStopped(), 2 * SETTING_MESSAGES);
    QVERIFY(f.app.boxTexts.isEmpty());
}

void TestUnitsWindow::cancelStopsBetweenUnits()
{
    UnitsFixture f;
    QVERIFY(f.started);
    QVERIFY(f.openAndRead());
    for (int unit = 1; unit <= 3; ++unit)
        QVERIFY(f.edit(unit, Model::HOST_NAME, QStringLiteral("cam-%1").arg(unit)));
    ui::ApplyPreviewDialog *preview = f.preview();
    QVERIFY(preview);
    // Results arrive in later passes of the event loop, so connecting after this click misses none
    // of them. The handler below runs while the model reports a change, which puts the cancel
    // between the first unit's result and the next unit's settings.
    preview->applyButton->click();
    // "Cancel" as the first unit's result shows.
    QObject::connect(f.window->model, &QAbstractItemModel::dataChanged, f.window, [&f] {
        for (int unit = 1; unit <= 3; ++unit)
            if (f.result(unit) == QLatin1String("applied") && f.window->cancelButton->isEnabled())
                f.window->cancelButton->click();
    });

    QTRY_VERIFY_WITH_TIMEOUT(!f.window->isApplying(), APPLY_LIMIT_MS);
    QStringList results;
    for (int unit = 1; unit <= 3; ++unit)
        results << f.result(unit);
    // Sorted so that the check holds whichever unit went first; what matters is that exactly one
    // was applied.
    results.sort();
    QCOMPARE(results, QStringList({"applied", "not-sent", "not-sent"}));
    // The edits not sent stay.
    QTRY_VERIFY_WITH_TIMEOUT(!f.window->isReading(), READING_LIMIT_MS);
    // The applied unit reads back with its new name and drops out of the edits, which leaves two
    // of the three.
    QCOMPARE(f.window->model->editedSettings().size(), std::size_t(2));
    QCOMPARE(f.settingMessagesUntilStopped(), SETTING_MESSAGES);
}

void TestUnitsWindow::refusedRowIsNotSent()
{
    UnitsFixture f;
    QVERIFY(f.started);
    QVERIFY(f.openAndRead());
    // Unit 2 holds the address and keeps it.
    QVERIFY(f.edit(1, Model::IP, "127.0.0.3"));
    QVERIFY(f.edit(3, Model::HOST_NAME, "cam-3"));
    ui::ApplyPreviewDialog *preview = f.preview();
    QVERIFY(preview);
    // Refused rows come after those to be sent: unit 3 stands first with order 1, although unit 1
    // was edited before it.
    QCOMPARE(previewRows(*preview), 2);
    QCOMPARE(previewText(*preview, 0, Preview::MAC), simMac(3));
    QCOMPARE(previewText(*preview, 0, Preview::ORDER), QStringLiteral("1"));
    QCOMPARE(previewText(*preview, 1, Preview::MAC), simMac(1));
    QVERIFY(previewText(*preview, 1, Preview::ORDER).isEmpty());
    QCOMPARE(previewText(*preview, 1, Preview::CHANGES), QStringLiteral("ip 127.0.0.2 -> 127.0.0.3"));
    QCOMPARE(preview->summaryLabel->text(),
             QStringLiteral("1 of 2 units will be sent their settings, one after another in the order shown; 1 will "
                            "not, for the reason given."));
    // The preview is gone once it is answered.
    const QString reason = previewText(*preview, 1, Preview::NOTE);
    QVERIFY2(reason.startsWith("refused: "), qPrintable(reason));

    preview->applyButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(f.result(3), QStringLiteral("applied"), APPLY_LIMIT_MS);
    QCOMPARE(f.result(1), QStringLiteral("refused"));
    QCOMPARE(f.cell(1, Model::RESULT).data(Qt::ToolTipRole).toString(), reason);
    QTRY_VERIFY_WITH_TIMEOUT(!f.window->isApplying() && !f.window->isReading(), READING_LIMIT_MS);
    // A refusal does not throw the edit away, so the user can correct it and apply again.
    QVERIFY(f.cell(1, Model::IP).data(Model::EditedRole).toBool());
    QCOMPARE(f.settingMessagesUntilStopped(), SETTING_MESSAGES);
}

void TestUnitsWindow::previewHoldsPlanRules_data()
{
    QTest::addColumn<PlanRuleCase>("rule");
    for (const PlanRuleCase &rule : planRuleCases())
        QTest::newRow(qPrintable(rule.name)) << rule;
}

// The edits meet the rules a plan file's rows meet: the row that breaks one
// is refused in the preview, the others are still to be sent.
void TestUnitsWindow::previewHoldsPlanRules()
{
    QFETCH(PlanRuleCase, rule);
    UnitsFixture f;
    QVERIFY(f.started);
    QVERIFY(f.openAndRead());
    for (const PlanRuleRow &row : rule.rows)
        for (const auto &[column, value] : row.values)
            QVERIFY2(f.edit(row.unit, columnNamed(column), value), qPrintable(column + " " + value));

    ui::ApplyPreviewDialog *preview = f.preview();
    QVERIFY(preview);
    QCOMPARE(previewRows(*preview), rule.rows.size());
    // The preview puts refused rows last, so its order can differ from the case's. Each shown row
    // is matched by MAC, and its position within the case decides what to expect.
    for (int shown = 0; shown < previewRows(*preview); ++shown) {
        const QString mac = previewText(*preview, shown, Preview::MAC);
        const auto row = std::find_if(rule.rows.begin(), rule.rows.end(),
                                      [&mac](const PlanRuleRow &planned) { return simMac(planned.unit) == mac; });
        QVERIFY2(row != rule.rows.end(), qPrintable(mac));
        if (row - rule.rows.begin() == rule.brokenRow) {
            // A negative earlierRow means the rule is broken by the row alone. Otherwise the
            // refusal names the earlier unit it clashes with, and its MAC is built in here because
            // the cases know units by number.
            const QString earlier = rule.earlierRow < 0 ? QString() : simMac(rule.rows[rule.earlierRow].unit);
            QCOMPARE(previewText(*preview, shown, Preview::NOTE),
                     QStringLiteral("refused: ") + rule.problemWith(QStringLiteral("to ") + earlier));
            QVERIFY(previewText(*preview, shown, Preview::ORDER).isEmpty());
        } else {
            QCOMPARE(previewText(*preview, shown, Preview::NOTE), QStringLiteral("to be sent"));
        }
    }
    // One row of each case is refused, so a case with a single row leaves nothing to send and the
    // button stays disabled.
    QCOMPARE(preview->applyButton->isEnabled(), rule.rows.size() > 1);
}

void TestUnitsWindow::showsUnitsChangedUnasked_data()
{
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<QList<CellEdit>>("edits");
    QTest::addColumn<QStringList>("results"); // units 1 to 5
    QTest::addColumn<QStringList>("notice");  // lines it holds, among others

    // Every unit the reading asked takes every setting broadcast.
    const QStringList collateral(UNITS - 1, QStringLiteral("collateral"));
    // Only unit 1 is in the plan, yet the broadcast reaches the other four as well: unit 2 ends up
    // with unit 1's host name and its address setting, 127.0.0.2. The expected results are
    // therefore one "applied" followed by four "collateral", and the run must say that it stopped.
    QTest::newRow("units outside the plan that took the first unit's settings")
        << QStringList{"--broadcast-settings", "every"} << QList<CellEdit>{{1, Model::HOST_NAME, "cam-1"}}
        << QStringList{"applied"} + collateral
        << QStringList{"Applied to 1 of 1 units.", "1 row: 1 applied.",
                       "Changed unasked: " + simMac(2) + " at 127.0.0.3: hostname \"unit2\" -> \"cam-1\", ip "
                           "127.0.0.3 -> 127.0.0.2; likely the settings sent to " + simMac(1),
                       "The run stopped: settings sent to one unit reached another.",
                       simMac(2) + " now answers at 127.0.0.3", simMac(5) + " now answers at 127.0.0.6"};
    // Unit 2 moves to the address unit 1 is given, unit 1 stays where it is.
    QTest::newRow("a unit of the plan moved by the first unit's settings")
        << QStringList{"--broadcast-settings", "every", "--moving", "2"}
        << QList<CellEdit>{{1, Model::IP, "127.0.0.20"}, {2, Model::HOST_NAME, "cam-2"}}
        << QStringList{"sent-not-verified"} + collateral
        << QStringList{"Applied to 0 of 2 units.", "2 rows: 1 sent-not-verified, 1 collateral.",
                       "Changed unasked: " + simMac(2) + " at 127.0.0.3: no answer at 127.0.0.3; likely the settings "
                           "sent to " + simMac(1),
                       simMac(2) + " now answers at 127.0.0.20", simMac(3) + " now answers at 127.0.0.4"};
}

void TestUnitsWindow::showsUnitsChangedUnasked()
{
    QFETCH(QStringList, simulator);
    QFETCH(QList<CellEdit>, edits);
    QFETCH(QStringList, results);
    QFETCH(QStringList, notice);
    UnitsFixture f(simulator);
    QVERIFY(f.started);
    QVERIFY(f.openAndRead());
    for (const CellEdit &edit : edits)
        QVERIFY(f.edit(edit.unit, edit.column, edit.value));
    ui::ApplyPreviewDialog *preview = f.preview();
    QVERIFY(preview);
    preview->applyButton->click();

    QTRY_VERIFY_WITH_TIMEOUT(!f.window->isApplying(), APPLY_LIMIT_MS);
    // Compared as whole lines, so an expected text that is merely part of a longer line does not
    // pass. Extra lines are allowed.
    const QStringList lines = f.window->noticeLabel->text().split(u'\n');
    for (const QString &line : notice)
        QVERIFY2(lines.contains(line), qPrintable(line + "\nnot in\n" + lines.join(u'\n')));
    // The run's own reading afterwards keeps what it came to.
    QTRY_VERIFY_WITH_TIMEOUT(!f.window->isReading(), READING_LIMIT_MS);
    QStringList shown;
    for (int unit = 1; unit <= UNITS; ++unit)
        shown << f.result(unit);
    // In the second case unit 2 has an edit of its own but shows "collateral": the run stopped
    // after unit 1, before unit 2's turn.
    QCOMPARE(shown, results);
    QVERIFY2(f.cell(3, Model::RESULT).data(Qt::ToolTipRole).toString().contains("likely the settings sent to "
                                                                                  + simMac(1)),
             qPrintable(f.cell(3, Model::RESULT).data(Qt::ToolTipRole).toString()));
    QCOMPARE(f.window->noticeLabel->text().split(u'\n'), lines);

    // A reading of the user's own starts afresh.
    f.window->readAllButton->click();
    // The notice is cleared by the click itself, before any answer can arrive. The results are
    // checked once the reading has ended, for all five units, which shows that it brings none of
    // them back.
    QVERIFY(f.window->noticeLabel->text().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!f.window->isReading(), READING_LIMIT_MS);
    for (int unit = 1; unit <= UNITS; ++unit)
        QVERIFY2(f.result(unit).isEmpty(), qPrintable(f.result(unit)));
    QVERIFY(f.window->noticeLabel->text().isEmpty());
}

// Makes the main() that creates the application and runs the slots. The moc output is included
// after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestUnitsWindow)
#include "tst_unitswindow.moc"
