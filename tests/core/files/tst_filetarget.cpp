// Files the user names, without a window: a target is replaced whole when
// it is a regular file, written into as it is when it is a FIFO, a socket or
// a device node (made, as real root, on a tmpfs of a private mount
// namespace), and refused when it is a folder, a FIFO nobody reads, or the
// file being read under any of its names; a file is read only when what was
// opened is a regular file, never waiting on a FIFO, and never past its
// limit.

#include "DeviceNodes.h"
#include "FifoEnds.h"

#include "core/files/FileAccess.h"
#include "core/files/FileTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QLocalServer>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

using namespace core;

namespace {

// Exercises writing to and reading from paths of many kinds, with real file system objects in a
// temporary folder that is new for each data row. A writing test makes the object, constructs a
// FileTarget on its path, checks isOpen(), writes through device() and then calls commit(); only
// after that does it look at what the name holds and what type it has. A reading test gives the
// path to readRegularFile() and compares bytes, failure text and identity. The helpers return
// their failures as values, so that the check in the test itself ends it. Where a FIFO could block
// a call, a FifoUnblocker is set up before it and stopped right after.
const QByteArray WRITTEN = "mac,result\r\n02-00-7F-00-00-02,applied\r\n";
const QString KEPT_NAME = QStringLiteral("the plan");

// The bytes last until the end of the calling expression, so constData() may be passed straight to
// a system call but not kept.
QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// stat() follows symbolic links, so a path, a hard link and a symbolic link to one file all give
// the same device and inode pair. Nothing at the path gives nullopt.
std::optional<FileIdentity> identityOf(const QString &path)
{
    struct stat status {};
    if (::stat(native(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity{std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)};
}

// lstat() does not follow links, so a symbolic link shows as S_IFLNK whatever it points to. A path
// that cannot be looked at gives 0, which equals none of the types compared here.
mode_t typeOf(const QString &path)
{
    struct stat status {};
    return ::lstat(native(path).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// A short write counts as failure. The file closes on return, which hands its buffered bytes over
// before the caller goes on.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The marker text keeps a file that is missing apart from one that is empty.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

} // namespace

class TestFileTarget final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void replacesRegularFiles_data();
    void replacesRegularFiles();
    void writesIntoFifoAsItIs();
    void writesIntoSocketAsItIs();
    void refusesTargets_data();
    void refusesTargets();
    void readerGoneFailsTheWriteNotTheProcess();
    void writeCutShortKeepsTheOldFile();
    void writesIntoDeviceNodesAsTheyAre();
    void readsOnlyRegularFiles_data();
    void readsOnlyRegularFiles();
    void readsNoMoreThanOnePastTheLimit_data();
    void readsNoMoreThanOnePastTheLimit();

private:
    QString path(const QString &name) const { return m_folder->filePath(name); }

    // Giving this a new folder deletes the previous one with its contents, so no row sees the
    // files of another.
    std::unique_ptr<QTemporaryDir> m_folder;
};

// Runs before every row; a failed check here keeps the test function from running without a
// folder.
void TestFileTarget::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
}

void TestFileTarget::replacesRegularFiles_data()
{
    QTest::addColumn<QByteArray>("before"); // empty: no file yet
    QTest::addColumn<bool>("throughLink");

    QTest::newRow("a new file") << QByteArray() << false;
    // WRITTEN is 39 bytes long, so writing over the start of these 1000 without cutting the file
    // would leave a tail of x that the final comparison finds.
    QTest::newRow("a file longer than what replaces it") << QByteArray(1000, 'x') << false;
    QTest::newRow("a symbolic link to a file: the file") << QByteArray("old") << true;
}

void TestFileTarget::replacesRegularFiles()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, throughLink);
    const QString file = path("results.csv");
    if (!before.isEmpty())
        QVERIFY(writeFile(file, before));
    const QString named = throughLink ? path("link.csv") : file;
    if (throughLink)
        QVERIFY(QFile::link(file, named));

    FileTarget target(named);
    QVERIFY2(target.isOpen(), qPrintable(target.errorString()));
    QCOMPARE(target.device().write(WRITTEN), WRITTEN.size());
    // Nothing shows under the name until the end: a failure part way
    // leaves the old file.
    QCOMPARE(fileBytes(file), before.isEmpty() ? QByteArray("(unreadable)") : before);
    QVERIFY2(target.commit(), qPrintable(target.errorString()));

    QCOMPARE(fileBytes(file), WRITTEN);
    QCOMPARE(typeOf(file), mode_t(S_IFREG));
    // Replacing the name that was given, rather than the file it leads to, would turn the link
    // into a regular file.
    QCOMPARE(typeOf(named), mode_t(throughLink ? S_IFLNK : S_IFREG));
    // The file alone, or the file and its link: a temporary file left under a visible name would
    // raise the count.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::System).size(), throughLink ? 2 : 1);
}

void TestFileTarget::writesIntoFifoAsItIs()
{
    const QString fifo = path("results.fifo");
    QVERIFY(makeFifo(fifo));
    // The reader has to be there before the target is constructed, since a FIFO that nobody reads
    // is refused.
    FifoReader reader(fifo);
    QVERIFY(reader.isOpen());

    FileTarget target(fifo);
    QVERIFY2(target.isOpen(), qPrintable(target.errorString()));
    QCOMPARE(target.device().write(WRITTEN), WRITTEN.size());
    // Nobody has read yet. The 39 bytes fit into the pipe's buffer, so the target can finish
    // before the reader takes them.
    QVERIFY2(target.commit(), qPrintable(target.errorString()));

    QCOMPARE(reader.readAvailable(), WRITTEN);
    QCOMPARE(typeOf(fifo), mode_t(S_IFIFO));
}

void TestFileTarget::writesIntoSocketAsItIs()
{
    QLocalServer server;
    const QString socketPath = path("results.socket");
    QVERIFY2(server.listen(socketPath), qPrintable(server.errorString()));

    FileTarget target(socketPath);
    QVERIFY2(target.isOpen(), qPrintable(target.errorString()));
    QCOMPARE(target.device().write(WRITTEN), WRITTEN.size());
    QVERIFY2(target.commit(), qPrintable(target.errorString()));

    // The server has not run its event loop so far: the connection and its bytes wait in the
    // kernel until they are taken here.
    QVERIFY(server.waitForNewConnection(5000));
    QLocalSocket *connection = server.nextPendingConnection();
    QVERIFY(connection);
    QByteArray received;
    // The loop ends when the other side disconnects, or when 5 seconds bring nothing new. Bytes
    // that came together with the disconnect are fetched by the read after it.
    while (connection->state() == QLocalSocket::ConnectedState && connection->waitForReadyRead(5000))
        received += connection->readAll();
    received += connection->readAll();
    QCOMPARE(received, WRITTEN);
    QCOMPARE(typeOf(socketPath), mode_t(S_IFSOCK));
}

void TestFileTarget::refusesTargets_data()
{
    QTest::addColumn<QString>("target");
    // Looked for as a part of the error text, which may say more around it.
    QTest::addColumn<QString>("reason");

    QTest::newRow("a folder") << "folder" << "it is a folder";
    // Written into without a reader, it would hold the writer until one came.
    QTest::newRow("a FIFO that nobody reads") << "nobody.fifo" << "it is a FIFO that no program reads from";
    QTest::newRow("in a folder that does not exist") << "missing/results.csv" << "No such file or directory";
    QTest::newRow("the kept file by its path") << "plan.csv" << "it is the plan";
    // The last three rows name the kept file by a text that differs from its path, so comparing
    // paths as text would miss them; device and inode are the same in each.
    QTest::newRow("the kept file spelt otherwise") << "folder/../plan.csv" << "it is the plan";
    QTest::newRow("the kept file by a hard link") << "hard.csv" << "it is the plan";
    QTest::newRow("the kept file by a symbolic link") << "symbolic.csv" << "it is the plan";
}

void TestFileTarget::refusesTargets()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    const QByteArray plan = "mac,hostname\n02-00-7F-00-00-02,cam\n";
    QVERIFY(QDir(m_folder->path()).mkdir("folder"));
    QVERIFY(writeFile(path("plan.csv"), plan));
    QVERIFY(QFile::link(path("plan.csv"), path("symbolic.csv")));
    // QFile::link() makes symbolic links on Unix, so the hard link needs the system call.
    QCOMPARE(::link(native(path("plan.csv")).constData(), native(path("hard.csv")).constData()), 0);
    QVERIFY(makeFifo(path("nobody.fifo")));
    // Taken once everything is in place, so that any entry the refused target adds or removes
    // shows as a difference.
    const QStringList before = QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::System);

    FifoUnblocker unblocker(path("nobody.fifo"), O_RDONLY);
    // The identity can be dereferenced because plan.csv was written above. It is passed in every
    // row, so the folder and the FIFO must be refused for their own reasons.
    FileTarget refused(path(target), ReadFile{*identityOf(path("plan.csv")), KEPT_NAME});
    QVERIFY2(!unblocker.stop(), "the target waited for a reader");

    QVERIFY(!refused.isOpen());
    QVERIFY2(refused.errorString().contains(reason), qPrintable(refused.errorString()));
    // A refused target must also be harmless to commit: the checks of content, listing and types
    // come after this call.
    QVERIFY(!refused.commit());
    QCOMPARE(fileBytes(path("plan.csv")), plan);
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::System), before);
    QCOMPARE(typeOf(path("nobody.fifo")), mode_t(S_IFIFO));
    QCOMPARE(typeOf(path("symbolic.csv")), mode_t(S_IFLNK));
}

// The reader of a FIFO may go away while the results are written: the
// write fails and says so, and the program goes on to report it.
void TestFileTarget::readerGoneFailsTheWriteNotTheProcess()
{
    const QString fifo = path("results.fifo");
    QVERIFY(makeFifo(fifo));
    FifoReader reader(fifo);
    FileTarget target(fifo);
    QVERIFY2(target.isOpen(), qPrintable(target.errorString()));
    // Closed after the target opened and before it writes: earlier, the target would be refused;
    // later, the bytes would already have gone through.
    reader.close();

    target.device().write(WRITTEN);
    // Whichever call meets the broken pipe, commit() must return false and the reason must still
    // be there.
    QVERIFY(!target.commit());
    QCOMPARE(target.errorString(), QStringLiteral("Broken pipe"));
    sigset_t pending;
    sigemptyset(&pending);
    QCOMPARE(::sigpending(&pending), 0);
    // Reaching this line shows that SIGPIPE did not end the process. One that was merely blocked
    // during the write would still be pending, and would strike as soon as it was unblocked.
    QVERIFY2(sigismember(&pending, SIGPIPE) == 0, "a SIGPIPE is left pending");
}

// A file system that takes part of a write and refuses the rest, as a disk
// filling up does: here a file size limit, past which writes fail (and
// SIGXFSZ, ignored, would have ended the test).
void TestFileTarget::writeCutShortKeepsTheOldFile()
{
    const QString file = path("results.csv");
    QVERIFY(writeFile(file, "old"));
    FileTarget target(file);
    QVERIFY2(target.isOpen(), qPrintable(target.errorString()));
    // Written before the limit is lowered, so this succeeds in full and the failure is left to
    // commit().
    QCOMPARE(target.device().write(WRITTEN), WRITTEN.size());

    rlimit before{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Limit and signal handling belong to the whole process, so the tests that follow would
    // inherit them.
    const auto restoreLimit = [&before] {
        ::setrlimit(RLIMIT_FSIZE, &before);
        ::signal(SIGXFSZ, SIG_DFL);
    };
    // Covers the early return of a failing check while the limit is low.
    auto restore = qScopeGuard(restoreLimit);
    ::signal(SIGXFSZ, SIG_IGN);
    // Of the 39 bytes, 16 fit and 23 do not. The hard limit stays as it was, since an unprivileged
    // process could not raise it again.
    const rlimit small{16, before.rlim_max};
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool committed = target.commit();
    // The limit is lifted before the checks below, whose own output may go to a file and would be
    // cut by it.
    restore.dismiss();
    restoreLimit();

    QVERIFY(!committed);
    QVERIFY2(!target.errorString().isEmpty(), "no reason given");
    QCOMPARE(fileBytes(file), QByteArray("old"));
    // The partly written replacement must be gone too, not just kept away from the old name.
    QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::System), QStringList{"results.csv"});
}

// /dev/null and /dev/full as a root's --results would name them; their
// stand-ins here are made on a tmpfs of this process's own.
void TestFileTarget::writesIntoDeviceNodesAsTheyAre()
{
    const QString devices = path("devices");
    QVERIFY(QDir().mkpath(devices));
    // Declared before both targets, and so destroyed after them: the nodes are still there when
    // the targets close.
    const DeviceNodes nodes(devices);
    // Making device nodes takes privileges that a test run may lack, so this skips instead of
    // failing.
    if (!nodes.unmadeReason().isEmpty())
        QSKIP(qPrintable("no device nodes to write into: " + nodes.unmadeReason()));
    const QString null = nodes.null();
    const QString full = nodes.full();

    FileTarget intoNull(null);
    QVERIFY2(intoNull.isOpen(), qPrintable(intoNull.errorString()));
    QCOMPARE(intoNull.device().write(WRITTEN), WRITTEN.size());
    QVERIFY2(intoNull.commit(), qPrintable(intoNull.errorString()));

    // The full device opens like any other and refuses only the bytes, so the error has to come
    // from writing and not from opening.
    FileTarget intoFull(full);
    QVERIFY2(intoFull.isOpen(), qPrintable(intoFull.errorString()));
    intoFull.device().write(WRITTEN);
    QVERIFY(!intoFull.commit());
    QCOMPARE(intoFull.errorString(), QStringLiteral("No space left on device"));

    for (const QString &node : {null, full}) {
        struct stat status {};
        QCOMPARE(::stat(native(node).constData(), &status), 0);
        // A target that replaced the node, as it does a regular file, would leave S_IFREG here.
        QVERIFY2(S_ISCHR(status.st_mode), qPrintable(node + " is no device any more"));
        QCOMPARE(status.st_mode & 0777, mode_t(0666));
    }
    QCOMPARE(QDir(devices).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             (QStringList{"full", "null"}));
}

void TestFileTarget::readsOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("name");
    // Compared whole with the failure text, unlike the reasons in refusesTargets().
    QTest::addColumn<QString>("failure"); // empty: read

    QTest::newRow("a regular file") << "plan.csv" << QString();
    QTest::newRow("a symbolic link to one") << "symbolic.csv" << QString();
    QTest::newRow("a FIFO without a writer, at once") << "plan.fifo" << "it is a FIFO, not a regular file";
    QTest::newRow("a folder") << "folder" << "it is a folder, not a regular file";
    QTest::newRow("a socket") << "plan.socket" << "it is a socket, not a regular file";
    QTest::newRow("nothing") << "missing.csv" << "No such file or directory";
}

void TestFileTarget::readsOnlyRegularFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, failure);
    const QByteArray plan = "mac\n02-00-7F-00-00-02\n";
    QVERIFY(writeFile(path("plan.csv"), plan));
    QVERIFY(QFile::link(path("plan.csv"), path("symbolic.csv")));
    QVERIFY(QDir(m_folder->path()).mkdir("folder"));
    QVERIFY(makeFifo(path("plan.fifo")));
    QLocalServer server;
    QVERIFY(server.listen(path("plan.socket")));

    FifoUnblocker unblocker(path("plan.fifo"), O_WRONLY);
    // The plan is 22 bytes long, well under the limit of 1000, so a successful read must return
    // all of it.
    const FileBytes read = readRegularFile(native(path(name)), 1000);
    QVERIFY2(!unblocker.stop(), "the reading waited for a writer");

    QCOMPARE(QString::fromStdString(read.failure), failure);
    QCOMPARE(read.bytes, failure.isEmpty() ? plan : QByteArray());
    // Read through the symbolic link, the identity is still that of plan.csv, which is what lets a
    // FileTarget recognise the file later.
    if (failure.isEmpty())
        QCOMPARE(read.identity, identityOf(path("plan.csv")));
}

void TestFileTarget::readsNoMoreThanOnePastTheLimit_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("read");

    // Must stay equal to the limit passed in the test function. The expected length is the smaller
    // of size and limit + 1: a file of 300,000 bytes gives 100,001, and that one extra byte tells
    // the caller the file is too long.
    constexpr int limit = 100'000;
    QTest::newRow("under the limit") << limit - 1 << limit - 1;
    QTest::newRow("at the limit, whole") << limit << limit;
    QTest::newRow("one past it") << limit + 1 << limit + 1;
    QTest::newRow("far past it: one byte past the limit") << 3 * limit << limit + 1;
}

void TestFileTarget::readsNoMoreThanOnePastTheLimit()
{
    QFETCH(int, size);
    QFETCH(int, read);
    QByteArray bytes(size, 'x');
    // Marks every 997th byte, with a at 0, j at 997 and s at 1994, so that blocks lost, repeated
    // or out of order would not compare equal as plain x would.
    for (int i = 0; i < size; i += 997)
        bytes[i] = char('a' + i % 26);
    QVERIFY(writeFile(path("big.csv"), bytes));

    const FileBytes file = readRegularFile(native(path("big.csv")), 100'000);

    // Passing the limit is no failure for readRegularFile(): judging the length is left to its
    // caller.
    QCOMPARE(QString::fromStdString(file.failure), QString());
    QCOMPARE(file.bytes, bytes.left(read));
}

QTEST_GUILESS_MAIN(TestFileTarget)
#include "tst_filetarget.moc"
