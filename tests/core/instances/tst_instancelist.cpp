// The instance list on its own: order, leaving, ended processes, which
// executables share a list, the lock around notices, and the private folder.

#include "core/instances/InstanceFolder.h"
#include "core/instances/InstanceList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using core::InstanceList;

namespace {

const QString EXECUTABLE = QStringLiteral("/opt/pellar/pellar-udp");

// How a recorded process goes stale. After KilledAndReaped its identifier is gone, after
// KilledNotReaped it is still in the process table as a zombie, and with IdentifierReused it
// belongs to a running process that is not the one recorded.
enum class Ending { KilledAndReaped, KilledNotReaped, IdentifierReused };

// The state letter that the system shows for a process.
QByteArray processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    // The line reads like "4242 (sleep) S 1 ...". The name in brackets may itself hold blanks and
    // brackets, so the search goes to the last ')' and skips it and one blank, which leaves the S.
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1);
}

} // namespace

Q_DECLARE_METATYPE(Ending)

class TestInstanceList final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void keepsRegistrationOrder();
    void leavingClosesTheGap();
    void endedProcessesDoNotCount_data();
    void endedProcessesDoNotCount();
    void refusesProcessesThatDoNotRun();
    void executablesKeepSeparateLists_data();
    void executablesKeepSeparateLists();
    void changesAreSeenUnderTheLock();

    void privateFolder_data();
    void privateFolder();
    void lockFileOpensWhateverItsMode_data();
    void lockFileOpensWhateverItsMode();

private:
    // A running process other than this one, ended by cleanup().
    qint64 startOtherProcess();
    // A new object for each call, so what one call sees of another must have gone through the
    // files in the folder, as between two processes.
    InstanceList list(const QString &executable = EXECUTABLE) const { return {m_folder->path(), executable}; }

    std::optional<QTemporaryDir> m_folder;
    std::vector<std::unique_ptr<QProcess>> m_others;
    const qint64 m_self = QCoreApplication::applicationPid();
};

void TestInstanceList::init()
{
    // Runs before each test and each data row. emplace() destroys the previous folder with its
    // files first, so no list carries over.
    m_folder.emplace();
    QVERIFY(m_folder->isValid());
}

void TestInstanceList::cleanup()
{
    // Runs after failed and skipped tests too. kill() just sends the signal; waiting lets QProcess
    // collect the process before its object goes.
    for (const auto &process : m_others) {
        process->kill();
        process->waitForFinished();
    }
    m_others.clear();
}

qint64 TestInstanceList::startOtherProcess()
{
    // Stored before it is started, so cleanup() owns it even if the start fails. The reference
    // holds until the next emplace_back(), which may move the vector's contents.
    auto &process = m_others.emplace_back(std::make_unique<QProcess>());
    process->start(QStringLiteral("sleep"), {QStringLiteral("60")});
    if (!process->waitForStarted())
        return 0;
    return process->processId();
}

void TestInstanceList::keepsRegistrationOrder()
{
    const qint64 first = startOtherProcess();
    const qint64 second = startOtherProcess();
    QVERIFY(first && second);

    // The process started last goes in first and the one started before it goes in last, so a list
    // sorted by start time would not pass.
    QCOMPARE(list().add(second), QList<qint64>({second}));
    QCOMPARE(list().add(m_self), QList<qint64>({second, m_self}));
    QCOMPARE(list().add(first), QList<qint64>({second, m_self, first}));
    // Registering again does not move a process to the end.
    QCOMPARE(list().add(second), QList<qint64>({second, m_self, first}));
    QCOMPARE(list().pids(), QList<qint64>({second, m_self, first}));
}

void TestInstanceList::leavingClosesTheGap()
{
    const qint64 other = startOtherProcess();
    QVERIFY(other);
    list().add(other);
    list().add(m_self);

    QCOMPARE(list().remove(other), QList<qint64>({m_self}));
    QCOMPARE(list().pids().indexOf(m_self), 0);
    QCOMPARE(list().add(other), QList<qint64>({m_self, other}));

    // A list whose last instance left is gone; the next one starts empty.
    list().remove(m_self);
    QCOMPARE(list().remove(other), QList<qint64>());
    QVERIFY(!QFile::exists(list().listPath()));
}

void TestInstanceList::endedProcessesDoNotCount_data()
{
    QTest::addColumn<Ending>("ending");
    QTest::newRow("killed") << Ending::KilledAndReaped;
    QTest::newRow("killed, not yet reaped by its parent") << Ending::KilledNotReaped;
    QTest::newRow("identifier now used by another process") << Ending::IdentifierReused;
}

void TestInstanceList::endedProcessesDoNotCount()
{
    QFETCH(Ending, ending);

    qint64 ended = 0;
    switch (ending) {
    case Ending::KilledAndReaped:
        ended = startOtherProcess();
        QVERIFY(ended);
        list().add(ended);
        m_others.back()->kill();
        QVERIFY(m_others.back()->waitForFinished());
        break;
    case Ending::KilledNotReaped:
        // Forked directly because QProcess would collect the child once it ended, and no zombie
        // would remain. The child just sleeps until SIGKILL; _exit() keeps it from running the
        // test's own exit handlers should pause() ever return.
        ended = ::fork();
        QVERIFY(ended >= 0);
        if (ended == 0) {
            ::pause();
            ::_exit(0);
        }
        list().add(ended);
        ::kill(pid_t(ended), SIGKILL);
        // Waits for it to be a zombie without reaping it.
        QTRY_COMPARE(processState(ended), QByteArray("Z"));
        break;
    case Ending::IdentifierReused: {
        // This process's identifier, recorded for a process started at another time.
        ended = m_self;
        // Written by hand as one line of identifier and start mark, such as "4242 1" for process
        // 4242. The file object ends with this block, which writes the buffered line out before
        // the list is read.
        QFile file(list().listPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(m_self) + " 1\n");
        break;
    }
    }

    // The first check reads past the stale entry, the second registers in spite of it. For the
    // reused identifier the same number must now count, because add() records it for the process
    // that really runs.
    QCOMPARE(list().pids(), QList<qint64>());
    QCOMPARE(list().add(m_self), QList<qint64>({m_self}));

    // Collected only now, so that it stayed a zombie during the checks above.
    if (ending == Ending::KilledNotReaped)
        ::waitpid(pid_t(ended), nullptr, 0);
}

void TestInstanceList::refusesProcessesThatDoNotRun()
{
    const qint64 other = startOtherProcess();
    QVERIFY(other);
    m_others.back()->kill();
    QVERIFY(m_others.back()->waitForFinished());
    // The process has been collected, so nothing runs under this identifier. add() must throw and
    // also leave no entry behind.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, list().add(other));
    QCOMPARE(list().pids(), QList<qint64>());
}

void TestInstanceList::executablesKeepSeparateLists_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("shared");

    QTest::newRow("same path") << EXECUTABLE << EXECUTABLE << true;
    QTest::newRow("letter case differs") << QStringLiteral("/opt/Pellar/PELLAR-UDP.exe")
                                         << QStringLiteral("/opt/pellar/pellar-udp.EXE") << true;
    QTest::newRow("non-ASCII letter case differs")
        << QStringLiteral("/home/J\u00D6RG/pellar-udp") << QStringLiteral("/home/j\u00F6rg/pellar-udp") << true;
    QTest::newRow("copies in two folders")
        << QStringLiteral("/opt/a/pellar-udp") << QStringLiteral("/opt/b/pellar-udp") << false;
    QTest::newRow("two names in one folder")
        << QStringLiteral("/opt/pellar/pellar-udp") << QStringLiteral("/opt/pellar/pellar-udp2") << false;
}

void TestInstanceList::executablesKeepSeparateLists()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, shared);

    list(first).add(m_self);
    // Registered under the first path, looked up under the second: the process shows up only if
    // both lead to the same list. The socket path for one identifier must agree or differ in the
    // same way.
    QCOMPARE(list(second).pids().contains(m_self), shared);
    QCOMPARE(list(second).socketPath(m_self) == list(first).socketPath(m_self), shared);
}

void TestInstanceList::changesAreSeenUnderTheLock()
{
    // Tries to take the lock through a descriptor of its own. flock() ties a lock to the opening
    // of the file, so this conflicts even with a lock held by the same process, and LOCK_NB makes
    // it fail with EWOULDBLOCK instead of waiting forever. If the lock was free, closing gives it
    // back.
    const auto lockIsHeld = [this] {
        const int fd = ::open(QFile::encodeName(list().lockPath()).constData(), O_RDWR | O_CLOEXEC);
        const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (fd >= 0)
            ::close(fd);
        return held;
    };
    QList<qint64> seen;
    bool heldWhileSeen = false;
    // add() and remove() must call this with the changed list before they let go of the lock, so
    // that no other process can alter the list while the callback acts on it.
    const auto whileLocked = [&](const QList<qint64> &pids) {
        seen = pids;
        heldWhileSeen = lockIsHeld();
    };

    list().add(m_self, whileLocked);
    QCOMPARE(seen, QList<qint64>({m_self}));
    QVERIFY(heldWhileSeen);

    list().remove(m_self, whileLocked);
    QCOMPARE(seen, QList<qint64>());
    QVERIFY(heldWhileSeen);
    QVERIFY(!lockIsHeld());
}

void TestInstanceList::privateFolder_data()
{
    QTest::addColumn<bool>("runtimeSet");
    QTest::addColumn<bool>("runtimeIsLink");
    QTest::addColumn<int>("fallbackMode"); // the fallback folder made beforehand with this mode, unless -1
    QTest::addColumn<bool>("fallbackOfOtherUser");
    QTest::addColumn<int>("umask");        // while the folder is made and the list used
    QTest::addColumn<QString>("expected"); // below the runtime folder, the temporary one, or none

    constexpr int usual = 022;
    constexpr int tightest = 0377; // takes the owner's own write and search bits too
    QTest::newRow("runtime folder") << true << false << -1 << false << usual << QStringLiteral("runtime");
    QTest::newRow("no runtime folder") << false << false << -1 << false << usual << QStringLiteral("temporary");
    QTest::newRow("runtime folder is a link") << true << true << -1 << false << usual << QStringLiteral("temporary");
    // A folder open to others or owned by another user leads to no folder at all, whereas the
    // user's own folder with too few rights, as in the rows with 0500 and 0000, is expected to be
    // put right and used.
    QTest::newRow("fallback open to others") << false << false << 0777 << false << usual << QStringLiteral("none");
    QTest::newRow("fallback of another user") << false << false << 0700 << true << usual << QStringLiteral("none");
    QTest::newRow("fallback closed to writing") << false << false << 0500 << false << usual << QStringLiteral("temporary");
    QTest::newRow("fallback closed to all") << false << false << 0000 << false << usual << QStringLiteral("temporary");
    // A folder made with mode 0700 under umask 0377 ends up as 0400, because 0700 & ~0377 leaves
    // just the owner's read bit. The owner could not enter it, so its mode has to be set after it
    // is made.
    QTest::newRow("runtime, umask 0377") << true << false << -1 << false << tightest << QStringLiteral("runtime");
    QTest::newRow("fallback, umask 0377") << false << false << -1 << false << tightest << QStringLiteral("temporary");
}

void TestInstanceList::privateFolder()
{
    QFETCH(bool, runtimeSet);
    QFETCH(bool, runtimeIsLink);
    QFETCH(int, fallbackMode);
    QFETCH(bool, fallbackOfOtherUser);
    QFETCH(int, umask);
    QFETCH(QString, expected);

    const QString runtime = m_folder->filePath(QStringLiteral("runtime"));
    const QString temporary = m_folder->filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkdir(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(QDir().mkdir(temporary));
    const QString fallback = temporary + QStringLiteral("/pellar-instances-") + QString::number(::geteuid());
    if (fallbackMode >= 0) {
        QVERIFY(QDir().mkdir(fallback));
        QVERIFY(::chmod(QFile::encodeName(fallback).constData(), mode_t(fallbackMode)) == 0);
    }
    if (fallbackOfOtherUser) {
        constexpr uid_t nobody = 65534;
        const uid_t other = ::geteuid() == nobody ? 0 : nobody;
        // Only root may give a folder away, and only where that user exists
        // (a user namespace maps few).
        if (::chown(QFile::encodeName(fallback).constData(), other, other) != 0)
            QSKIP("this user cannot give a folder to another user");
    }
    QString runtimeVariable = runtime;
    if (runtimeIsLink) {
        runtimeVariable = m_folder->filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(runtime, runtimeVariable));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("symbolic link")));
    }

    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary));
    if (runtimeSet)
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeVariable));
    else
        qunsetenv("XDG_RUNTIME_DIR");
    const mode_t savedUmask = ::umask(mode_t(umask));
    // Two starts, each making or finding the folder and using the list in it.
    std::optional<QString> folder;
    std::optional<QString> again;
    QString failure;
    try {
        folder = core::instanceFolder();
        if (folder) {
            // Adding and removing here makes the lock and list files under the same umask, and the
            // second instanceFolder() has to accept the folder the first one made.
            InstanceList(*folder, EXECUTABLE).add(m_self);
            again = core::instanceFolder();
            if (again)
                InstanceList(*again, EXECUTABLE).remove(m_self);
        }
    } catch (const std::runtime_error &error) {
        // Kept for later instead of failing here, because a check that returns early would leave
        // the umask and the environment changed for the tests that follow.
        failure = QString::fromUtf8(error.what());
    }
    ::umask(savedUmask);
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("TMPDIR", savedTemporary);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    if (expected == QLatin1String("none")) {
        QCOMPARE(folder, std::nullopt);
        return;
    }
    QVERIFY(folder);
    QCOMPARE(again, folder);
    // Qt may pick a place of its own inside the temporary folder, checked the same way.
    const QString parent = expected == QLatin1String("runtime") ? runtime : temporary;
    QVERIFY2(folder->startsWith(parent + u'/'), qPrintable(*folder));
    QVERIFY(core::isPrivateFolder(*folder));
    // QFileInfo gives the rights twice, for the owner and for the current user. Together the six
    // flags mean 0700; a right for group or others would add a flag and fail.
    QCOMPARE(QFileInfo(*folder).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                                   | QFile::WriteUser | QFile::ExeUser);
    const QString lockPath = InstanceList(*folder, EXECUTABLE).lockPath();
    QCOMPARE(QFileInfo(lockPath).permissions(),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

void TestInstanceList::lockFileOpensWhateverItsMode_data()
{
    QTest::addColumn<int>("mode");

    QTest::newRow("read only") << 0400;
    QTest::newRow("write only") << 0200;
    QTest::newRow("no access") << 0000;
}

void TestInstanceList::lockFileOpensWhateverItsMode()
{
    QFETCH(int, mode);

    const QByteArray lockPath = QFile::encodeName(list().lockPath());
    const int fd = ::open(lockPath.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);
    QVERIFY(::chmod(lockPath.constData(), mode_t(mode)) == 0);

    QCOMPARE(list().add(m_self), QList<qint64>{m_self});
    struct stat status {};
    QVERIFY(::stat(lockPath.constData(), &status) == 0);
    // The mask drops the file type bits. add() must have brought the mode back to 0600, so that
    // later starts can open the file as well.
    QCOMPARE(status.st_mode & 07777, mode_t(0600));
}

QTEST_GUILESS_MAIN(TestInstanceList)
#include "tst_instancelist.moc"
