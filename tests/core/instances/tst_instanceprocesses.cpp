// Real starts of a small program that makes the guard the way the main window
// does (instance_probe): a second start is turned away and hands over to the
// first, and the cases in which a start must go on although another ran.

#include "core/instances/InstanceFolder.h"
#include "core/instances/InstanceList.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Bounds the wait for one line or one exit, so a probe that hangs makes a check fail instead of
// stopping the run. It is well below the 120 seconds after which a probe ends itself.
constexpr auto LINE_WAIT = 15s;
const QByteArray PRIMARY = "state primary";
const QByteArray REJECTED = "state rejected";
const QByteArray RAISED_RESTORED = "raise minimized=0 visible=1";

struct ProbeOptions {
    QString program = QStringLiteral(INSTANCE_PROBE_PATH);
    QStringList arguments;
    bool inactive = false;
    bool minimized = false;
    bool inOwnNamespaces = false; // a network and user namespace of its own
};

// One started probe; it ends when its standard input closes, or is killed.
class Probe final
{
public:
    Probe(const ProbeOptions &options, const QString &runtimeFolder)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The probe's settings travel in the environment, not as arguments, because the arguments
        // are what a rejected start hands over and the tests compare.
        environment.insert(QStringLiteral("INSTANCE_PROBE_INACTIVE"), options.inactive ? "1" : "0");
        environment.insert(QStringLiteral("INSTANCE_PROBE_MINIMIZED"), options.minimized ? "1" : "0");
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (options.inOwnNamespaces)
            m_process.start(QStringLiteral(IN_NETNS_PATH), QStringList{options.program} + options.arguments);
        else
            m_process.start(options.program, options.arguments);
    }
    ~Probe()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    Q_DISABLE_COPY_MOVE(Probe)

    // The next line it reports, or nothing when none comes in time.
    std::optional<QByteArray> nextLine()
    {
        // One deadline covers the whole line: data may come without a line end, and waiting again
        // then uses just the time that is left. A probe that ends without a line also leads to
        // nullopt.
        const QDeadlineTimer deadline(LINE_WAIT);
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(int(deadline.remainingTime())))
                return std::nullopt;
        }
        QByteArray line = m_process.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        return line;
    }

    // Closes its input and answers its exit code, -1 when it did not end well.
    int finish()
    {
        // The probe reads end of file and quits its event loop, so its guard is destroyed in order
        // and leaves the list.
        m_process.closeWriteChannel();
        return exitCode();
    }
    int exitCode()
    {
        // Does not close the input, so it suits a rejected start, which has to end by itself. A
        // timeout or a crash gives -1, which cannot be mistaken for the probe's own codes 0 and 2.
        if (!m_process.waitForFinished(int(std::chrono::milliseconds(LINE_WAIT).count()))
            || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

bool canMakeNamespaces()
{
    // Tries it out, as the right to make user namespaces depends on the system. The answer is also
    // false when unshare is not installed, since waitForFinished() then fails.
    QProcess unshare;
    unshare.start(QStringLiteral("unshare"), {QStringLiteral("-rn"), QStringLiteral("true")});
    return unshare.waitForFinished() && unshare.exitStatus() == QProcess::NormalExit && unshare.exitCode() == 0;
}

QByteArray commandLineLine(const QString &text)
{
    // Encoded as the probe does it, so line ends in the text cannot break the report line: "x\r\n"
    // becomes "cmdline x%0D%0A".
    return "cmdline " + QUrl::toPercentEncoding(text);
}

} // namespace

class TestInstanceProcesses final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void secondStartHandsOverAndEnds_data();
    void secondStartHandsOverAndEnds();
    void inactiveFirstLetsTheNextGoOn();
    void copiesInTwoFoldersDoNotMeet();
    void killedInstanceDoesNotReject();
    void simultaneousStartsLetExactlyOneGoOn();

private:
    std::unique_ptr<Probe> start(const ProbeOptions &options = {})
    {
        return std::make_unique<Probe>(options, m_runtime.path());
    }
    QString listPath(const QString &program = QStringLiteral(INSTANCE_PROBE_PATH)) const
    {
        return core::InstanceList(core::instanceFolder().value_or(QString()), program).listPath();
    }

    QTemporaryDir m_runtime;
};

void TestInstanceProcesses::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    // For instanceFolder() in this process, to find the probes' lists.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void TestInstanceProcesses::secondStartHandsOverAndEnds_data()
{
    QTest::addColumn<bool>("minimized");
    QTest::addColumn<bool>("inOwnNamespaces");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("commandLine");

    // Every argument is followed by \r\n, so the empty one shows as a line end of its own after
    // that of "a b". The program name is not part of the text.
    QTest::newRow("arguments with blanks and an empty one")
        << false << false << QStringList{QStringLiteral("--open"), QStringLiteral("a b"), QString()}
        << QStringLiteral("--open\r\na b\r\n\r\n");
    QTest::newRow("no arguments, first one minimized") << true << false << QStringList() << QString();
    // Network namespaces cut off abstract local sockets but not those with a path in the file
    // system, so the two must still meet through the shared runtime folder.
    QTest::newRow("each in network namespaces of its own")
        << false << true << QStringList{QStringLiteral("x")} << QStringLiteral("x\r\n");
}

void TestInstanceProcesses::secondStartHandsOverAndEnds()
{
    QFETCH(bool, minimized);
    QFETCH(bool, inOwnNamespaces);
    QFETCH(QStringList, arguments);
    QFETCH(QString, commandLine);
    if (inOwnNamespaces && !canMakeNamespaces())
        QSKIP("this system cannot make namespaces");

    ProbeOptions firstOptions;
    firstOptions.minimized = minimized;
    firstOptions.inOwnNamespaces = inOwnNamespaces;
    const auto first = start(firstOptions);
    // Waiting for this line makes sure the first is registered and listening before the second
    // starts.
    QCOMPARE(first->nextLine(), PRIMARY);

    ProbeOptions secondOptions;
    secondOptions.arguments = arguments;
    secondOptions.inOwnNamespaces = inOwnNamespaces;
    const auto second = start(secondOptions);
    QCOMPARE(second->nextLine(), REJECTED);
    QCOMPARE(second->exitCode(), 0);

    // The order is fixed: the window is brought up before the arguments arrive. In the minimized
    // row this line also shows that the window was restored.
    QCOMPARE(first->nextLine(), RAISED_RESTORED);
    QCOMPARE(first->nextLine(), commandLineLine(commandLine));
    QCOMPARE(first->finish(), 0);
    // Both have left: the list is gone.
    QVERIFY(!QFile::exists(listPath()));
}

void TestInstanceProcesses::inactiveFirstLetsTheNextGoOn()
{
    ProbeOptions inactive;
    inactive.inactive = true;
    const auto first = start(inactive);
    QCOMPARE(first->nextLine(), PRIMARY);
    // The first still runs and is registered, but it answers the second's query with false and so
    // does not use up the place.
    const auto second = start();
    QCOMPARE(second->nextLine(), PRIMARY);
    QCOMPARE(second->finish(), 0);
    QCOMPARE(first->finish(), 0);
}

void TestInstanceProcesses::copiesInTwoFoldersDoNotMeet()
{
    QTemporaryDir folderA;
    QTemporaryDir folderB;
    const QString copyA = folderA.filePath(QStringLiteral("pellar-udp"));
    const QString copyB = folderB.filePath(QStringLiteral("pellar-udp"));
    // The copies share their file name, so just the folder tells them apart. QFile::copy() keeps
    // the permissions, so they can be started.
    QVERIFY(QFile::copy(QStringLiteral(INSTANCE_PROBE_PATH), copyA));
    QVERIFY(QFile::copy(QStringLiteral(INSTANCE_PROBE_PATH), copyB));

    ProbeOptions optionsA;
    optionsA.program = copyA;
    const auto first = start(optionsA);
    QCOMPARE(first->nextLine(), PRIMARY);
    ProbeOptions optionsB;
    optionsB.program = copyB;
    const auto second = start(optionsB);
    QCOMPARE(second->nextLine(), PRIMARY);
    QVERIFY(listPath(copyA) != listPath(copyB));
    QVERIFY(QFile::exists(listPath(copyA)) && QFile::exists(listPath(copyB)));
    QCOMPARE(second->finish(), 0);
    QCOMPARE(first->finish(), 0);
}

void TestInstanceProcesses::killedInstanceDoesNotReject()
{
    const auto killed = start();
    QCOMPARE(killed->nextLine(), PRIMARY);
    killed->kill();
    QVERIFY(QFile::exists(listPath())); // it had no chance to leave

    const auto next = start();
    QCOMPARE(next->nextLine(), PRIMARY);
    QCOMPARE(next->finish(), 0);
}

void TestInstanceProcesses::simultaneousStartsLetExactlyOneGoOn()
{
    constexpr int STARTS = 5;
    std::vector<std::unique_ptr<Probe>> probes;
    // Started without waiting for any line, so that they race for the first place in the list.
    for (int i = 0; i < STARTS; ++i)
        probes.push_back(start());

    int primaries = 0;
    for (const auto &probe : probes) {
        const std::optional<QByteArray> state = probe->nextLine();
        QVERIFY(state == PRIMARY || state == REJECTED);
        // The primary is left running: its input stays open while the others are looked at, so
        // those still have a live instance to be turned away by.
        if (state == PRIMARY) {
            ++primaries;
        } else {
            QCOMPARE(probe->exitCode(), 0);
        }
    }
    // Zero would mean they turned each other away, two that the registration let both think they
    // came first.
    QCOMPARE(primaries, 1);
}

QTEST_GUILESS_MAIN(TestInstanceProcesses)
#include "tst_instanceprocesses.moc"
