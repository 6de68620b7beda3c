// Real starts of the program: the binding of the listening port and the
// single-instance guard between processes.

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

const QString BIND_TEXT =
    QStringLiteral("Socket konnte nicht gebunden werden. Adresse und Port werden bereits benutzt.");

QString programPath()
{
    return qEnvironmentVariable("PELLAR_BUILD_DIR") + QStringLiteral("/pellar-udp");
}

QString inNetns()
{
    return QStringLiteral(PELLAR_SOURCE_DIR "/scripts/in-netns");
}

// Whether the process has a UDP socket bound to port 33333 in its own
// network namespace.
bool listensOn33333(qint64 pid)
{
    QFile table(QStringLiteral("/proc/%1/net/udp").arg(pid));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    return table.readAll().contains(":8235 ");
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void secondStartEndsAtTheBinding();
    void guardRejectsAStartThatGotPastTheBinding();
    void copiesInTwoFoldersDoNotSeeEachOther();
    void killedInstanceDoesNotRejectTheNextStart();

private:
    // Starts the program; in a namespace of its own when isolated.
    std::unique_ptr<QProcess> start(const QString &program, bool isolated);

    std::unique_ptr<QTemporaryDir> m_home;
    std::vector<std::unique_ptr<QProcess>> m_started;
};

void TestStartup::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    QFile::setPermissions(m_home->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestStartup::cleanup()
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

std::unique_ptr<QProcess> TestStartup::start(const QString &program, bool isolated)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The instances share one private runtime folder; the settings store is a
    // temporary one, never the user's.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home->path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("HOME"), m_home->path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process->setProcessEnvironment(environment);
    if (isolated)
        process->start(inNetns(), {program});
    else
        process->start(program, {});
    if (!process->waitForStarted())
        return nullptr;
    return process;
}

void TestStartup::secondStartEndsAtTheBinding()
{
    auto first = start(programPath(), false);
    QVERIFY(first);
    QTRY_VERIFY_WITH_TIMEOUT(listensOn33333(first->processId()), 10000);

    auto second = start(programPath(), false);
    QVERIFY(second);
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 1);
    const QString errors = QString::fromUtf8(second->readAllStandardError());
    QVERIFY2(errors.contains(QStringLiteral("Anwendungsfehler")), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("Exception ECouldNotBindSocket in Modul pellar-udp bei ")),
             qPrintable(errors));
    QVERIFY2(errors.contains(BIND_TEXT), qPrintable(errors));
    // The running instance is left as it was.
    QCOMPARE(first->state(), QProcess::Running);
    QVERIFY(!QString::fromUtf8(first->readAllStandardError()).contains(QStringLiteral("asked for this window")));
    m_started.push_back(std::move(first));
}

void TestStartup::guardRejectsAStartThatGotPastTheBinding()
{
    auto first = start(programPath(), true);
    QVERIFY(first);
    QTRY_VERIFY_WITH_TIMEOUT(listensOn33333(first->processId()), 10000);

    // In a network of its own, the second start binds its port, and only the
    // guard stands in its way.
    auto second = start(programPath(), true);
    QVERIFY(second);
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitCode(), 0);
    QString firstErrors;
    QTRY_VERIFY2_WITH_TIMEOUT((firstErrors += QString::fromUtf8(first->readAllStandardError()))
                                  .contains(QStringLiteral("asked for this window")),
                              qPrintable(firstErrors + QString::fromUtf8(second->readAllStandardError())), 5000);
    QCOMPARE(first->state(), QProcess::Running);
    m_started.push_back(std::move(first));
}

void TestStartup::copiesInTwoFoldersDoNotSeeEachOther()
{
    QTemporaryDir folderA, folderB;
    const QString copyA = folderA.path() + QStringLiteral("/pellar-udp");
    const QString copyB = folderB.path() + QStringLiteral("/pellar-udp");
    QVERIFY(QFile::copy(programPath(), copyA));
    QVERIFY(QFile::copy(programPath(), copyB));

    auto first = start(copyA, true);
    QVERIFY(first);
    QTRY_VERIFY_WITH_TIMEOUT(listensOn33333(first->processId()), 10000);
    auto second = start(copyB, true);
    QVERIFY(second);
    QTRY_VERIFY_WITH_TIMEOUT(listensOn33333(second->processId()), 10000);
    QVERIFY(!second->waitForFinished(1000));
    QCOMPARE(first->state(), QProcess::Running);
    m_started.push_back(std::move(first));
    m_started.push_back(std::move(second));
}

void TestStartup::killedInstanceDoesNotRejectTheNextStart()
{
    auto first = start(programPath(), true);
    QVERIFY(first);
    QTRY_VERIFY_WITH_TIMEOUT(listensOn33333(first->processId()), 10000);
    ::kill(pid_t(first->processId()), SIGKILL);
    QVERIFY(first->waitForFinished(5000));

    auto next = start(programPath(), true);
    QVERIFY(next);
    QTRY_VERIFY_WITH_TIMEOUT(listensOn33333(next->processId()), 10000);
    QVERIFY(!next->waitForFinished(1000));
    m_started.push_back(std::move(next));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
