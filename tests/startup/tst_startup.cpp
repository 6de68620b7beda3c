// Real starts of the program: the binding of the listening port, the
// single-instance guard between processes, and the options it answers
// without either.

#include "ProgramStarts.h"
#include "UdpPeer.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <memory>

namespace {

// Compared word for word with what the second start writes to its standard error.
const QString BIND_TEXT
    = QStringLiteral("Socket konnte nicht gebunden werden. Adresse und Port werden bereits benutzt.");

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
    void tightUmaskDoesNotLockOutTheNextStart();
    void endingSignalsCloseAsTheWindowDoes_data();
    void endingSignalsCloseAsTheWindowDoes();
    void answersWithoutDisplayOrPort_data();
    void answersWithoutDisplayOrPort();

private:
    QProcess *start(const QString &program, bool isolated);

    // Declared before m_starts, so that even without cleanup() the processes are destroyed first
    // and their folder after them.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<ProgramStarts> m_starts;
};

// Runs before every test and every data row, so no instance list, socket or settings file carries
// over from one to the next.
void TestStartup::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
    // Mode 0700: a runtime folder has to belong to its owner alone.
    QFile::setPermissions(m_home->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_starts = std::make_unique<ProgramStarts>();
}

void TestStartup::cleanup()
{
    // The processes are killed first; one still running could write into the folder while it is
    // being removed.
    m_starts.reset();
    m_home.reset();
}

// Null if the process did not start. Otherwise m_starts owns it, and the pointer holds until
// cleanup().
QProcess *TestStartup::start(const QString &program, bool isolated)
{
    // The instances share one private runtime folder; the settings store is a
    // temporary one, never the user's.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home->path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->path() + QStringLiteral("/config"));
    environment.insert(QStringLiteral("HOME"), m_home->path());
    return m_starts->start(program, environment, isolated);
}

void TestStartup::secondStartEndsAtTheBinding()
{
    QProcess *first = start(programPath(), false);
    QVERIFY(first);
    // Without this wait the second start could win the port, and the wrong process would end.
    QTRY_VERIFY_WITH_TIMEOUT(listensOn33333(first->processId()), 10000);

    QProcess *second = start(programPath(), false);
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
    // The guard test looks for this same text in the first instance's errors. Its absence here
    // shows that the second start ended at the port, before it reached the guard.
    QVERIFY(!QString::fromUtf8(first->readAllStandardError()).contains(QStringLiteral("asked for this window")));
}

void TestStartup::guardRejectsAStartThatGotPastTheBinding()
{
    // Isolated starts each have their own port 33333 but still share m_home as runtime folder,
    // which is where they can find each other.
    QProcess *first = start(programPath(), true);
    QVERIFY(first);
    QTRY_VERIFY_WITH_TIMEOUT(listensOn33333(first->processId()), 10000);

    // In a network of its own, the second start binds its port, and only the
    // guard stands in its way.
    QProcess *second = start(programPath(), true);
    QVERIFY(second);
    QVERIFY(second->waitForFinished(10000));
    // The guard ends a start with 0, whereas a failed binding ends it with 1.
    QCOMPARE(second->exitCode(), 0);
    QString firstErrors;
    // The macro evaluates its condition again and again, and each read hands out only what is new.
    // Adding the pieces up finds the text even if it arrives in two parts.
    QTRY_VERIFY2_WITH_TIMEOUT((firstErrors += QString::fromUtf8(first->readAllStandardError()))
                                  .contains(QStringLiteral("asked for this window")),
                              qPrintable(firstErrors + QString::fromUtf8(second->readAllStandardError())), 5000);
    QCOMPARE(first->state(), QProcess::Running);
}

void TestStartup::copiesInTwoFoldersDoNotSeeEachOther()
{
    // Both copies get the same runtime folder from start(), so the path of the program is the only
    // thing that sets them apart.
    QTemporaryDir folderA, folderB;
    const QString copyA = folderA.path() + QStringLiteral("/pellar-udp");
    const QString copyB = folderB.path() + QStringLiteral("/pellar-udp");
    QVERIFY(QFile::copy(programPath(), copyA));
    QVERIFY(QFile::copy(programPath(), copyB));

    QProcess *first = start(copyA, true);
    QVERIFY(first);
    QTRY_VERIFY_WITH_TIMEOUT(listensOn33333(first->processId()), 10000);
    QProcess *second = start(copyB, true);
    QVERIFY(second);
    QTRY_VERIFY_WITH_TIMEOUT(listensOn33333(second->processId()), 10000);
    // Listening is not enough, as the guard comes after the binding: a rejected start would listen
    // for a moment and then end. Still running after a second means it was let through.
    QVERIFY(!second->waitForFinished(1000));
    QCOMPARE(first->state(), QProcess::Running);
}

void TestStartup::killedInstanceDoesNotRejectTheNextStart()
{
    QProcess *first = start(programPath(), true);
    QVERIFY(first);
    QTRY_VERIFY_WITH_TIMEOUT(listensOn33333(first->processId()), 10000);
    ::kill(pid_t(first->processId()), SIGKILL);
    // The next start must meet a dead instance, not one that is still ending. SIGKILL cannot be
    // handled, so whatever the first one had registered stays behind.
    QVERIFY(first->waitForFinished(5000));

    QProcess *next = start(programPath(), true);
    QVERIFY(next);
    QTRY_VERIFY_WITH_TIMEOUT(listensOn33333(next->processId()), 10000);
    QVERIFY(!next->waitForFinished(1000));
}

void TestStartup::tightUmaskDoesNotLockOutTheNextStart()
{
    const QString instances = m_home->filePath(QStringLiteral("pellar-instances"));
    // A umask that takes the owner's own write and search bits, inherited by
    // the start.
    const mode_t saved = ::umask(0377);
    // With this umask a folder made with 0700 ends up as 0700 & ~0377 = 0400: its owner can list
    // it but neither enter it nor create files in it. The umask belongs to the whole test process,
    // so it is put back before the first check, which could leave the function early.
    QProcess *first = start(programPath(), true);
    ::umask(saved);
    QVERIFY(first);
    QTRY_VERIFY_WITH_TIMEOUT(listensOn33333(first->processId()), 10000);
    ::kill(pid_t(first->processId()), SIGTERM);
    QVERIFY(first->waitForFinished(10000));
    QCOMPARE(first->exitCode(), 0);
    // Qt reports the owner's bits twice, as Owner and as User, when the caller owns the folder.
    // The comparison is exact, so a bit for group or others fails it too.
    QCOMPARE(QFileInfo(instances).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                     | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);

    QProcess *next = start(programPath(), true);
    QVERIFY(next);
    QTRY_VERIFY_WITH_TIMEOUT(listensOn33333(next->processId()), 10000);
    const QString errors = QString::fromUtf8(next->readAllStandardError());
    // The port is bound before the guard is reached, so listening says nothing about the guard;
    // the error output has to be searched as well.
    QVERIFY2(!errors.contains(QStringLiteral("not guarding")), qPrintable(errors));
}

void TestStartup::endingSignalsCloseAsTheWindowDoes_data()
{
    QTest::addColumn<int>("signal");

    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestStartup::endingSignalsCloseAsTheWindowDoes()
{
    QFETCH(int, signal);
    const QDir instances(m_home->filePath(QStringLiteral("pellar-instances")));
    // Lies below the XDG_CONFIG_HOME that start() sets. The folder is new for each row, so the
    // file can only come from this run.
    const QString store = m_home->filePath(QStringLiteral("config/kelvra/LUMA-KIT.keys"));
    QProcess *program = start(programPath(), true);
    QVERIFY(program);
    QTRY_VERIFY_WITH_TIMEOUT(listensOn33333(program->processId()), 10000);
    // Shows that the instance did register; without this the empty list at the end would prove
    // nothing.
    QCOMPARE(instances.entryList({QStringLiteral("*.list")}, QDir::Files).size(), 1);

    ::kill(pid_t(program->processId()), signal);

    QVERIFY(program->waitForFinished(10000));
    const QString errors = QString::fromUtf8(program->readAllStandardError());
    // A signal left to its default action would end the process by that signal, which QProcess
    // reports as CrashExit.
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QVERIFY2(program->exitCode() == 0, qPrintable(errors));
    // The placement as a close saves it, and this instance out of the list
    // (which exists only while an instance is registered) and its socket gone.
    QFile stored(store);
    QVERIFY2(stored.open(QIODevice::ReadOnly), qPrintable(store));
    QVERIFY(stored.readAll().contains("\"NormPos\"="));
    // Sockets are listed only with QDir::System; with QDir::Files alone a leftover .sock would go
    // unnoticed.
    QCOMPARE(instances.entryList({QStringLiteral("*.list"), QStringLiteral("*.sock")}, QDir::Files | QDir::System),
             QStringList());
}

void TestStartup::answersWithoutDisplayOrPort_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("outputStart");

    QTest::newRow("--help") << "--help"
                            << "Usage: pellar-udp [options]\n";
    QTest::newRow("--version") << "--version"
                               << "pellar-udp " PELLAR_VERSION "\n";
}

void TestStartup::answersWithoutDisplayOrPort()
{
    QFETCH(QString, option);
    QFETCH(QString, outputStart);
    // A start that bound the port would fail on this, and one that made the
    // application object would find no display to open.
    const UdpPeer portHolder("0.0.0.0", 33333);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An inherited QT_QPA_PLATFORM=offscreen would let an application object be made without a
    // display, and the test would pass for the wrong reason.
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home->path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->path() + QStringLiteral("/config"));

    // Not made through start(), which passes no arguments and ends in ProgramStarts setting the
    // offscreen platform again.
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(programPath(), {option});
    QVERIFY(program.waitForFinished(10000));
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, qPrintable(errors));
    const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
    QVERIFY2(output.startsWith(outputStart), qPrintable(output));
    // Even a warning fails the row, so a start that got further and merely complained is noticed.
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
