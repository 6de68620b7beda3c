// Real starts of the program in a broken user environment: a settings store
// that cannot be written or read, a runtime folder that does not exist. The
// program must run all the same: bind its port, serve its event loop (seen
// through the single-instance guard, which answers a second start), and not
// end with the runtime's error box.

#include "ProgramStarts.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString STARTUP_BOX = QStringLiteral("Anwendungsfehler");
const QString OPEN_FAILED_BOX = QStringLiteral("Unable to open key 'Software\\kelvra\\LUMA-KIT\\Form1'");
const QString ASKED_TO_FRONT = QStringLiteral("asked for this window");

} // namespace

class TestBrokenEnvironment : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void programRunsAnyway_data();
    void programRunsAnyway();

private:
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<ProgramStarts> m_starts;
};

void TestBrokenEnvironment::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    QFile::setPermissions(m_home->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_starts = std::make_unique<ProgramStarts>();
}

void TestBrokenEnvironment::cleanup()
{
    m_starts.reset();
    m_home.reset();
}

void TestBrokenEnvironment::programRunsAnyway_data()
{
    QTest::addColumn<bool>("configUnderAFile"); // no settings folder can be made
    QTest::addColumn<bool>("storeIsAFolder");   // the settings file cannot be read or written
    QTest::addColumn<bool>("runtimeMissing");   // XDG_RUNTIME_DIR points nowhere
    QTest::addColumn<bool>("openFailedBox");    // the restore at the first show says so

    QTest::newRow("settings folder cannot be made") << true << false << false << false;
    QTest::newRow("settings file is a folder") << false << true << false << true;
    QTest::newRow("runtime folder missing") << false << false << true << false;
    QTest::newRow("all at once") << true << false << true << false;
}

void TestBrokenEnvironment::programRunsAnyway()
{
    QFETCH(bool, configUnderAFile);
    QFETCH(bool, storeIsAFolder);
    QFETCH(bool, runtimeMissing);
    QFETCH(bool, openFailedBox);

    const QDir home(m_home->path());
    QString config = home.filePath(QStringLiteral("config"));
    if (configUnderAFile) {
        QFile blocker(home.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        config = blocker.fileName() + QStringLiteral("/config");
    }
    if (storeIsAFolder)
        QVERIFY(QDir(config).mkpath(QStringLiteral("kelvra/LUMA-KIT.keys")));
    QString runtime = home.filePath(QStringLiteral("runtime"));
    if (runtimeMissing)
        runtime = home.filePath(QStringLiteral("nowhere/runtime"));
    else
        QVERIFY(home.mkdir(QStringLiteral("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home->path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // Where the fallbacks for a missing runtime folder go: ours, not /tmp.
    environment.insert(QStringLiteral("TMPDIR"), m_home->path());

    // Each start in a private network of its own, so that the second start
    // gets past the binding and meets the guard.
    QProcess *first = m_starts->start(programPath(), environment, true);
    QVERIFY(first);
    QTRY_VERIFY_WITH_TIMEOUT(listensOn33333(first->processId()), 10000);

    QProcess *second = m_starts->start(programPath(), environment, true);
    QVERIFY(second);
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitCode(), 0);
    QString errors;
    QTRY_VERIFY2_WITH_TIMEOUT((errors += QString::fromUtf8(first->readAllStandardError())).contains(ASKED_TO_FRONT),
                              qPrintable(errors), 5000);

    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY2(!errors.contains(STARTUP_BOX), qPrintable(errors));
    QVERIFY2(errors.contains(OPEN_FAILED_BOX) == openFailedBox, qPrintable(errors));
}

QTEST_GUILESS_MAIN(TestBrokenEnvironment)
#include "tst_brokenenvironment.moc"
