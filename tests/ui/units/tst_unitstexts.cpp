// Text from outside in the units window, its apply preview and its boxes,
// offscreen: host names, unit names, interface names and file names that
// look like markup show as written, brackets and all, in every tooltip,
// notice and box that quotes them; and what a unit holds shows escaped in
// the preview's changes.

#include "HandReadUnits.h"
#include "ShownText.h"

#include "core/apply/ApplyPlanning.h"
#include "ui/units/ApplyPreviewDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeView>

#include <net/if.h>

using Model = core::UnitsTableModel;
using Preview = core::ApplyPreviewModel;

namespace {

core::Text8 latin1(const QString &text)
{
    return text.toLatin1().toStdString();
}

QString ipProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("ip"), {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
}

} // namespace

class TestUnitsTexts final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tableTooltipsShowNamesAsWritten_data() { addMarkupNameRows(); }
    void tableTooltipsShowNamesAsWritten();
    void statusTooltipShowsInterfaceNamesAsWritten_data();
    void statusTooltipShowsInterfaceNamesAsWritten();
    void previewShowsNamesAsWritten_data() { addMarkupNameRows(); }
    void previewShowsNamesAsWritten();
    void previewEscapesWhatUnitsHold();
    void noticeAndBoxShowPathsAsWritten_data() { addMarkupNameRows(); }
    void noticeAndBoxShowPathsAsWritten();
    void noticeEscapesWhatPathsHide();
};

void TestUnitsTexts::tableTooltipsShowNamesAsWritten()
{
    QFETCH(QString, name);
    HandReadWindow f;
    f.read({handReadUnit(1, {10, 0, 0, 11}, latin1(name))});
    QVERIFY(f.window.proxy->setData(f.cell(0, Model::HOST_NAME), QStringLiteral("cam")));
    f.window.model->showResult(
        handReadMac(1), {core::RowOutcome::Differs, "hostname sent \"cam\", reads \"" + name.toStdString() + '"'});

    QCOMPARE(hoveredToolTip(*f.window.table, f.cell(0, Model::HOST_NAME)),
             "Edited, not applied yet (read: " + name + "). Revert takes every edit back.");
    QCOMPARE(hoveredToolTip(*f.window.table, f.cell(0, Model::RESULT)),
             "differs: hostname sent \"cam\", reads \"" + name + '"');
}

// The kernel takes almost any name for an interface, a terminal's escape
// included; a pair of virtual ones in the test's own network namespace
// carries it.
void TestUnitsTexts::statusTooltipShowsInterfaceNamesAsWritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("bold") << QStringLiteral("<b>x<b>") << QStringLiteral("<b>x<b>");
    QTest::newRow("a heading and an image") << QStringLiteral("<h1>BIG<img>") << QStringLiteral("<h1>BIG<img>");
    QTest::newRow("an entity") << QStringLiteral("a&lt;b") << QStringLiteral("a&lt;b");
    QTest::newRow("a line break") << QStringLiteral("a<br>b") << QStringLiteral("a<br>b");
    QTest::newRow("an escape") << QStringLiteral("a\x1b[2Jb") << QStringLiteral("a\\x1b[2Jb");
}

void TestUnitsTexts::statusTooltipShowsInterfaceNamesAsWritten()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    const QString ip = ipProgram();
    if (ip.isEmpty())
        QSKIP("ip (iproute2) is missing; scripts/setup installs it");
    QCOMPARE(QProcess::execute(ip, {"link", "add", name, "type", "veth", "peer", "name", "peer0"}), 0);
    const auto removeLink = qScopeGuard([&] { QProcess::execute(ip, {"link", "del", name}); });
    const unsigned index = ::if_nametoindex(name.toUtf8().constData());
    QVERIFY(index != 0);

    HandReadWindow f;
    core::FleetUnit unit = handReadUnit(1, {10, 0, 0, 11});
    unit.interfaceIndex = index;
    f.read({unit});
    QCOMPARE(f.cell(0, Model::INTERFACE).data().toString(), name);
    // Read again on loopback at another address: moved from the named one.
    unit = handReadUnit(1, {10, 0, 0, 12});
    unit.interfaceIndex = ::if_nametoindex("lo");
    f.read({unit});

    QCOMPARE(hoveredToolTip(*f.window.table, f.cell(0, Model::STATUS)),
             "Every setting answered.\nMoved: the previous reading found it at 10.0.0.11 on " + shown + '.');
}

void TestUnitsTexts::previewShowsNamesAsWritten()
{
    QFETCH(QString, name);
    // Unit 1's host name and unit 2's unit name; unit 3 asks for unit 2's
    // address, which the refusal quotes it by.
    const std::vector<core::FleetUnit> inventory{handReadUnit(1, {10, 0, 0, 11}, latin1(name)),
                                                 handReadUnit(2, {10, 0, 0, 12}, "cam", latin1(name)),
                                                 handReadUnit(3, {10, 0, 0, 13})};
    std::vector<core::PlanRow> rows(2);
    rows[0].mac = handReadMac(1);
    rows[0].hostName = "new";
    rows[1].mac = handReadMac(3);
    rows[1].ip = core::Octets{10, 0, 0, 12};
    ui::ApplyPreviewDialog preview(core::previewRows(core::planApplication(rows, inventory), rows, inventory));
    preview.show();
    QTreeView &tree = *preview.unitsTree;
    const QAbstractItemModel &shown = *tree.model();
    QCOMPARE(shown.rowCount(), 2);
    QCOMPARE(shown.index(0, Preview::CHANGES).data().toString(), "hostname \"" + name + "\" -> \"new\"");
    QVERIFY2(shown.index(1, Preview::NOTE).data().toString().contains("(\"" + name + "\")"),
             qPrintable(shown.index(1, Preview::NOTE).data().toString()));

    for (int row = 0; row < shown.rowCount(); ++row)
        for (int column = 0; column < Preview::COLUMN_COUNT; ++column) {
            const QModelIndex index = tree.model()->index(row, column);
            if (!index.data().toString().isEmpty())
                QCOMPARE(hoveredToolTip(tree, index), index.data().toString());
        }
}

void TestUnitsTexts::previewEscapesWhatUnitsHold()
{
    const std::vector<core::FleetUnit> inventory{handReadUnit(1, {10, 0, 0, 11}, "cam\x1B[2J\\\xA0")};
    std::vector<core::PlanRow> rows(1);
    rows[0].mac = handReadMac(1);
    rows[0].hostName = "new";
    const ui::ApplyPreviewDialog preview(core::previewRows(core::planApplication(rows, inventory), rows, inventory));
    QCOMPARE(preview.unitsTree->model()->index(0, Preview::CHANGES).data().toString(),
             QStringLiteral("hostname \"cam\\x1b[2J\\x5c\\u00a0\" -> \"new\""));
}

void TestUnitsTexts::noticeAndBoxShowPathsAsWritten()
{
    QFETCH(QString, name);
    HandReadWindow f;
    f.read({handReadUnit(1, {10, 0, 0, 11})});
    QTemporaryDir folder;
    // A slash in the name makes folders of what comes before it.
    const QString path = folder.filePath(name + ".csv");
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile plan(path);
    QVERIFY(plan.open(QIODevice::WriteOnly));
    plan.write("mac,hostname\n00-1A-2B-3C-4D-01,new\n");
    plan.close();

    f.importFrom(path);
    QCOMPARE(shownText(*f.window.noticeLabel), "Plan " + path + ": 1 rows taken as edits.");

    const QString missing = folder.filePath(name + "-gone.csv");
    f.importFrom(missing);
    QCOMPARE(f.boxes.size(), 2);
    QCOMPARE(f.boxes[1], "The plan " + missing + " could not be read: No such file or directory.");
    const auto box = ui::errorMessageBox(f.boxes[0], f.boxes[1]);
    const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label);
    QCOMPARE(shownText(*label), f.boxes[1]);
}

// A file's name may hold a line break, a terminal's escape or a no-break
// space: the notice about it stays one line and shows them.
void TestUnitsTexts::noticeEscapesWhatPathsHide()
{
    HandReadWindow f;
    f.read({handReadUnit(1, {10, 0, 0, 11})});
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("a\nb\x1b[2J\u00a0.csv"));
    QFile plan(path);
    QVERIFY(plan.open(QIODevice::WriteOnly));
    plan.write("mac,hostname\n00-1A-2B-3C-4D-01,new\n");
    plan.close();

    f.importFrom(path);
    QCOMPARE(f.window.noticeLabel->text(),
             "Plan " + folder.path() + "/a\\x0ab\\x1b[2J\\u00a0.csv: 1 rows taken as edits.");
}

QTEST_MAIN(TestUnitsTexts)
#include "tst_unitstexts.moc"
