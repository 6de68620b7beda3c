// The units window's "Export CSV..." writes what pellar-ctl inventory --csv
// prints, byte for byte, for units that hold hostile values: the two share
// one writer, and the golden file holds both to it.

#include "AppFixture.h"
#include "GoldenFiles.h"
#include "HostileUnits.h"
#include "UnitSimProcess.h"
#include "ui/files/SavePathPrompt.h"
#include "ui/units/UnitsWindow.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int READING_LIMIT_MS = 15000;

} // namespace

class TestUnitsExport final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exportIsTheInventoryCsv();
};

void TestUnitsExport::exportIsTheInventoryCsv()
{
    UnitSimProcess sim;
    QVERIFY(startHostileUnits(sim));
    AppFixture app;
    QTest::keyClick(app.mainWindow, Qt::Key_U, Qt::ControlModifier);
    ui::UnitsWindow &window = app.mainWindow->unitsWindow();
    QSignalSpy finished(&window, &ui::UnitsWindow::readingFinished);
    QVERIFY(finished.wait(READING_LIMIT_MS));

    QTemporaryDir folder;
    const QString path = folder.filePath("units.csv");
    ui::setSavePathAsker([path](QWidget *, const QString &, const QString &, const QString &) { return path; });
    window.exportButton->click();
    ui::setSavePathAsker({});
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString difference = goldenDifference(QStringLiteral("inventory.csv"), file.readAll());
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_MAIN(TestUnitsExport)
#include "tst_unitsexport.moc"
