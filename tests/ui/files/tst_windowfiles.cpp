// The files the windows write and read, offscreen, through their file
// prompts: the units window's "Export CSV..." and the event log's "Save as
// CSV..." replace a regular file, write into a FIFO as it is, and refuse a
// folder, a FIFO that nobody reads and (the export) the plan imported under
// any of its names; "Import plan..." refuses what is no regular file at once.

#include "AppFixture.h"
#include "FifoEnds.h"
#include "UnitSimProcess.h"
#include "core/units/UnitsTableModel.h"
#include "ui/files/OpenPathPrompt.h"
#include "ui/files/SavePathPrompt.h"
#include "ui/units/UnitsWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Which of the two save commands a row drives; WindowFixture::save() turns it into a click or a
// menu action.
enum class Face { Export, LogSave };

// Ends in CR LF, so a test that expects a unit's row right after it also checks the line ending.
const QByteArray EXPORT_HEADER = "mac,address,interface,name,dhcp,ntp,hostname,ip,netmask,gateway,ntp_server,status\r\n";
const QByteArray LOG_HEADER = "Time,Unit IP,Port,Message";
// Names the MAC of the simulated unit, the one the export lists as 02-00-7F-00-00-02.
const QByteArray PLAN = "mac,hostname\n02-00-7F-00-00-02,cam\n";

// Uses lstat() and not stat(), so a symbolic link reports itself and not its target. A path that
// does not exist gives 0, which equals none of the types compared.
mode_t typeOf(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// The marker keeps a file that cannot be opened apart from an empty one, and shows up in the
// failure text.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// A short write counts as failure, so a test never goes on with half a file.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Replaces both file prompts by fixed answers. These hooks are global, not part of a window, so
// only one fixture can be in use at a time.
struct WindowFixture {
    // Reads openPath when the prompt would open, not now, which lets importPlan() choose the path
    // later.
    WindowFixture() { ui::setOpenPathAsker([this](QWidget *, const QString &, const QString &) { return openPath; }); }
    ~WindowFixture()
    {
        // The open hook holds a pointer to this fixture; both hooks are emptied before the members
        // go, so neither answers for a later test.
        ui::setSavePathAsker({});
        ui::setOpenPathAsker({});
    }

    QString path(const QString &name) const { return folder.filePath(name); }
    ui::UnitsWindow &units() const { return app.mainWindow->unitsWindow(); }

    // The export is of units read: one simulated unit, read from Ctrl+U.
    bool readUnit()
    {
        // The simulator has to be running before the key press, or the reading would find no unit.
        if (!sim.start({"--units", "1"}))
            return false;
        QTest::keyClick(app.mainWindow, Qt::Key_U, Qt::ControlModifier);
        QSignalSpy finished(&units(), &ui::UnitsWindow::readingFinished);
        // Succeeds only if the reading ends in time and leaves something to export; the button's
        // state tells the second.
        return finished.wait(READING_LIMIT_MS) && units().exportButton->isEnabled();
    }

    // The hook must be in place before the command runs, as the command asks for its path at once.
    void save(Face face, const QString &target)
    {
        // Captures the path by value: the hook stays set after save() returns, when a reference
        // might be dangling.
        ui::setSavePathAsker([target](QWidget *, const QString &, const QString &, const QString &) { return target; });
        if (face == Face::Export)
            units().exportButton->click();
        else
            app.mainWindow->findChild<QAction *>(QStringLiteral("saveLogCsvAction"))->trigger();
    }
    void importPlan(const QString &plan)
    {
        openPath = plan;
        units().importButton->click();
    }

    static constexpr int READING_LIMIT_MS = 15000;
    // Members are destroyed from the last to the first, so the windows close while the folder and
    // the simulated unit still exist.
    UnitSimProcess sim;
    QTemporaryDir folder;
    AppFixture app;
    QString openPath;
};

} // namespace

Q_DECLARE_METATYPE(Face)

class TestWindowFiles final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesTarget_data();
    void writesTarget();
    void refusesTarget_data();
    void refusesTarget();
    void importRefusesWhatIsNoRegularFile_data();
    void importRefusesWhatIsNoRegularFile();
};

void TestWindowFiles::writesTarget_data()
{
    QTest::addColumn<Face>("face");
    QTest::addColumn<QString>("kind"); // new, existing, fifo

    // Both commands get the same three kinds of target, giving six rows.
    for (const auto &[face, name] : {std::pair{Face::Export, "Export CSV"}, {Face::LogSave, "Save as CSV"}}) {
        QTest::addRow("%s: a new file", name) << face << "new";
        QTest::addRow("%s: a file replaced whole", name) << face << "existing";
        QTest::addRow("%s: a FIFO, written into", name) << face << "fifo";
    }
}

void TestWindowFiles::writesTarget()
{
    QFETCH(Face, face);
    QFETCH(QString, kind);
    WindowFixture f;
    // Only the export needs a unit. The log can be saved as it is, since just its header is
    // checked.
    QVERIFY(face != Face::Export || f.readUnit());
    const QString target = f.path("units.csv");
    // Far longer than anything written here, so a file overwritten without being cut short would
    // still end in x's, which the checks below look for.
    if (kind == QLatin1String("existing"))
        QVERIFY(writeFile(target, QByteArray(100'000, 'x')));
    if (kind == QLatin1String("fifo"))
        QVERIFY(makeFifo(target));
    // Has to exist before the save: a FIFO that nobody reads is refused. For the other kinds it
    // gets an empty path.
    FifoReader reader(kind == QLatin1String("fifo") ? target : QString());

    f.save(face, target);

    QCOMPARE(f.app.boxTexts, QStringList());
    const QByteArray written = kind == QLatin1String("fifo") ? reader.readAvailable() : fileBytes(target);
    if (face == Face::Export)
        QVERIFY2(written.startsWith(EXPORT_HEADER + "02-00-7F-00-00-02,127.0.0.2,") && !written.contains("xxx"),
                 written.left(200).constData());
    else
        QVERIFY2(written.startsWith(LOG_HEADER) && !written.contains("xxx"), written.left(200).constData());
    // A FIFO must still be one afterwards; replacing it by a new file of the same name would pass
    // the content check but not this one.
    QCOMPARE(typeOf(target), mode_t(kind == QLatin1String("fifo") ? S_IFIFO : S_IFREG));
}

void TestWindowFiles::refusesTarget_data()
{
    QTest::addColumn<Face>("face");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");

    for (const auto &[face, name] : {std::pair{Face::Export, "Export CSV"}, {Face::LogSave, "Save as CSV"}}) {
        QTest::addRow("%s: a folder", name) << face << "folder" << "it is a folder";
        QTest::addRow("%s: a FIFO nobody reads", name)
            << face << "nobody.fifo" << "it is a FIFO that no program reads from";
    }
    // These three exist for the export alone, and all of them lead to the same file under
    // different names.
    QTest::newRow("Export CSV: the plan imported") << Face::Export << "plan.csv" << "it is the plan imported";
    QTest::newRow("Export CSV: the plan imported, by a hard link")
        << Face::Export << "hard.csv" << "it is the plan imported";
    QTest::newRow("Export CSV: the plan imported, by a symbolic link")
        << Face::Export << "symbolic.csv" << "it is the plan imported";
}

// Each row sets up the same folder with every kind of target in it and aims at one of them, so the
// checks at the end can also see damage to the others.
void TestWindowFiles::refusesTarget()
{
    QFETCH(Face, face);
    QFETCH(QString, target);
    QFETCH(QString, reason);
    WindowFixture f;
    QVERIFY(face != Face::Export || f.readUnit());
    QVERIFY(writeFile(f.path("plan.csv"), PLAN));
    // A hard link has a path of its own and nothing to resolve, so comparing paths cannot reveal
    // that it is the plan; the file's identity can.
    QCOMPARE(::link(QFile::encodeName(f.path("plan.csv")).constData(), QFile::encodeName(f.path("hard.csv")).constData()),
             0);
    QVERIFY(QFile::link(f.path("plan.csv"), f.path("symbolic.csv")));
    QVERIFY(QDir(f.folder.path()).mkdir(QStringLiteral("folder")));
    QVERIFY(makeFifo(f.path("nobody.fifo")));
    // Must come before the save: the refusal concerns the plan that is imported at that moment.
    f.importPlan(f.path("plan.csv"));
    QCOMPARE(f.app.boxTexts, QStringList());
    // QDir::System is needed for the FIFO to be listed at all.
    const QStringList before = QDir(f.folder.path()).entryList(QDir::AllEntries | QDir::System);

    // Stands by to open the reading end, so that a save stuck on the FIFO fails the test instead
    // of hanging it.
    FifoUnblocker unblocker(f.path("nobody.fifo"), O_RDONLY);
    f.save(face, f.path(target));
    QVERIFY2(!unblocker.stop(), "the window waited for a reader");

    QCOMPARE(f.app.boxTexts.size(), 1);
    // The box has to give path and reason together, as in "hard.csv: it is the plan imported"
    // after the folder's name.
    QVERIFY2(f.app.boxTexts[0].contains(f.path(target) + QStringLiteral(": ") + reason), qPrintable(f.app.boxTexts[0]));
    QCOMPARE(fileBytes(f.path("plan.csv")), PLAN);
    // The same names as before: no temporary file is left and nothing was removed.
    QCOMPARE(QDir(f.folder.path()).entryList(QDir::AllEntries | QDir::System), before);
    QCOMPARE(typeOf(f.path("nobody.fifo")), mode_t(S_IFIFO));
    // Checks the link itself, which a save that renames a new file over it would have replaced.
    QCOMPARE(typeOf(f.path("symbolic.csv")), mode_t(S_IFLNK));
}

void TestWindowFiles::importRefusesWhatIsNoRegularFile_data()
{
    QTest::addColumn<QString>("plan");
    QTest::addColumn<QString>("reason");

    // Opened as a file is, it held the window until a writer came.
    QTest::newRow("a FIFO without a writer") << "plan.fifo" << "it is a FIFO, not a regular file";
    QTest::newRow("a folder") << "folder" << "it is a folder, not a regular file";
}

void TestWindowFiles::importRefusesWhatIsNoRegularFile()
{
    QFETCH(QString, plan);
    QFETCH(QString, reason);
    WindowFixture f;
    QVERIFY(makeFifo(f.path("plan.fifo")));
    QVERIFY(QDir(f.folder.path()).mkdir(QStringLiteral("folder")));

    // The counterpart of the one above: an import that waits on the FIFO needs a writer to be
    // released.
    FifoUnblocker unblocker(f.path("plan.fifo"), O_WRONLY);
    f.importPlan(f.path(plan));
    QVERIFY2(!unblocker.stop(), "the window waited for a writer");

    QCOMPARE(f.app.boxTexts,
             QStringList{QStringLiteral("The plan %1 could not be read: %2.").arg(f.path(plan), reason)});
    // A refused plan must leave the table without a single edit.
    QVERIFY(!f.units().model->hasEdits());
}

QTEST_MAIN(TestWindowFiles)
#include "tst_windowfiles.moc"
