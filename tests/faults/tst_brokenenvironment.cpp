// Real starts of the program in a broken user environment: a settings store
// that cannot be written or read, a runtime folder that does not exist. The
// program must run all the same: bind its port, serve its event loop (seen
// through the single-instance guard, which answers a second start), and not
// end with the runtime's error box.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

const QString STARTUP_BOX = QStringLiteral("Anwendungsfehler");
const QString OPEN_FAILED_BOX = QStringLiteral("Unable to open key 'Software\\kelvra\\LUMA-KIT\\Form1'");
const QString ASKED_TO_FRONT = QStringLiteral("asked for this window");

QString programPath()
{
    return qEnvironmentVariable("PELLAR_BUILD_DIR") + QStringLiteral("/pellar-udp");
}

// Each start in a private network of its own, so that the second start gets
// past the binding and meets the guard.
QString inNetns()
{
    return QStringLiteral(PELLAR_SOURCE_DIR "/scripts/in-netns");
}

bool listensOn33333(qint64 pid)
{
    QFile table(QStringLiteral("/proc/%1/net/udp").arg(pid));
    return table.open(QIODevice::ReadOnly) && table.readAll().contains(":8235 ");
}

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
    std::unique_ptr<QProcess> start(const QProcessEnvironment &environment);

    std::unique_ptr<QTemporaryDir> m_home;
    std::vector<std::unique_ptr<QProcess>> m_started;
};

void TestBrokenEnvironment::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    QFile::setPermissions(m_home->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestBrokenEnvironment::cleanup()
{
    for (auto &process : m_started) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
    m_started.clear();
    m_home.reset();
}

std::unique_ptr<QProcess> TestBrokenEnvironment::start(const QProcessEnvironment &environment)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->start(inNetns(), {programPath()});
    if (!process->waitForStarted())
        return nullptr;
    return process;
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
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    auto first = start(environment);
    QVERIFY(first);
    QTRY_VERIFY_WITH_TIMEOUT(listensOn33333(first->processId()), 10000);

    auto second = start(environment);
    QVERIFY(second);
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitCode(), 0);
    QString errors;
    QTRY_VERIFY2_WITH_TIMEOUT((errors += QString::fromUtf8(first->readAllStandardError())).contains(ASKED_TO_FRONT),
                              qPrintable(errors), 5000);

    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY2(!errors.contains(STARTUP_BOX), qPrintable(errors));
    QVERIFY2(errors.contains(OPEN_FAILED_BOX) == openFailedBox, qPrintable(errors));
    m_started.push_back(std::move(first));
}

QTEST_GUILESS_MAIN(TestBrokenEnvironment)
#include "tst_brokenenvironment.moc"
