// The system's programs as the checks run them, against fake programs in
// folders of the test's own: looked for in those folders alone, in their
// order, never through PATH; given their arguments as bytes; read within
// the bounds of size and time, beyond which the run, and the check that
// asked, says why.

#include "core/diagnosis/NftablesCheck.h"
#include "core/diagnosis/RouteLookup.h"
#include "core/diagnosis/SystemPrograms.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using core::ProgramRun;
using State = core::ProgramRun::State;

// Checks how SystemPrograms finds, starts and bounds a program, with shell scripts as the
// programs. FakePrograms writes the scripts into a temporary folder and builds a SystemPrograms
// that searches the subfolders a test names; the tests then compare the state, output and reason
// of the run. The last test goes one level up and follows the same failures through the route and
// nftables checks to the texts they report. Declaring the metatype lets State be a column of test
// data.
Q_DECLARE_METATYPE(State)

namespace {

// The class's own bound, not a smaller one: the expected texts below say 1 MiB and would have to
// change with it.
constexpr std::size_t LIMIT = core::SystemPrograms::OUTPUT_LIMIT;
// Shorter than the programs' own bound, so that the slow cases end sooner.
constexpr std::chrono::milliseconds TIME_LIMIT{2000};

// Folders of shell scripts standing in for the system's programs.
class FakePrograms
{
public:
    // Writes PROGRAM into FOLDER (made when missing), running BODY.
    void add(const QString &folder, const QString &program, const QByteArray &body)
    {
        QDir().mkpath(folderPath(folder));
        QFile script(folderPath(folder) + u'/' + program);
        // A QVERIFY that fails here returns from add() alone: the test counts as failed, but its
        // function goes on.
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n" + body + '\n');
        // Closing writes out what is buffered and gives up the write handle; Linux refuses to run
        // a file that is still open for writing.
        script.close();
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QString folderPath(const QString &folder) const { return m_dir.path() + u'/' + folder; }
    // Keeps the order of the folders and does not create them, so a test can name one that is
    // missing.
    core::SystemPrograms programs(const QStringList &folders) const
    {
        std::vector<std::string> paths;
        for (const QString &folder : folders)
            paths.push_back(folderPath(folder).toStdString());
        return core::SystemPrograms(paths, LIMIT, TIME_LIMIT);
    }

private:
    // Deleted along with its scripts when the object goes, so a SystemPrograms made from it is of
    // use only while the object lives.
    QTemporaryDir m_dir;
};

// Gone, or dead and waiting to be reaped by whoever inherited it.
bool isGone(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // The line reads like "123 (sleep) S 1". The name may itself hold blanks or parentheses, so
    // the state is looked for two characters after the last ')'. A process that vanishes between
    // open and read gives no data and so false, which a caller that retries gets past.
    const QByteArray fields = stat.readAll();
    return fields.mid(fields.lastIndexOf(')') + 2, 1) == "Z";
}

} // namespace

class TestSystemPrograms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boundsAndEnds_data();
    void boundsAndEnds();
    void whatItStartedIsStoppedToo();
    void argumentsAsBytes();
    void foldersInOrderNeverPath();
    void checksSayWhy();
};

void TestSystemPrograms::boundsAndEnds_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<State>("state");
    // -1 stands in the rows that do not end by themselves, where it is not compared.
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<qint64>("outputSize"); // -1: not looked at
    QTest::addColumn<QString>("why");

    const QByteArray limit = QByteArray::number(qint64(LIMIT));
    // Each stream alone stays within the bound, but the two together pass it by 2 bytes: with 1
    // MiB, twice 524289 is 1048578.
    const QByteArray half = QByteArray::number(qint64(LIMIT / 2 + 1));
    QTest::newRow("answers") << QByteArray("printf 'dev eth0'") << State::Ended << 0 << qint64(8) << "";
    // A failing exit code is still an ordinary end, and what went to standard error is not part of
    // the output.
    QTest::newRow("its exit code") << QByteArray("echo no >&2; exit 3") << State::Ended << 3 << qint64(0) << "";
    // The bound itself is allowed; the next row adds the one byte that is too much.
    QTest::newRow("exactly the bound") << "head -c " + limit + " /dev/zero" << State::Ended << 0 << qint64(LIMIT) << "";
    QTest::newRow("a byte over it") << "head -c " + limit + " /dev/zero; printf x" << State::TooMuch << -1 << qint64(-1)
                                    << "ip wrote more than 1 MiB";
    QTest::newRow("standard error counts too") << "head -c " + half + " /dev/zero; head -c " + half + " /dev/zero >&2"
                                               << State::TooMuch << -1 << qint64(-1) << "ip wrote more than 1 MiB";
    QTest::newRow("without end") << QByteArray("exec cat /dev/zero") << State::TooMuch << -1 << qint64(-1)
                                 << "ip wrote more than 1 MiB";
    QTest::newRow("silent") << QByteArray("exec sleep 60") << State::TooSlow << -1 << qint64(-1)
                            << "ip did not end within 2 s";
    // Output keeps coming every 0.1 s, so the time must count from the start of the run, not from
    // the last byte read.
    QTest::newRow("a trickle") << QByteArray("while :; do echo; sleep 0.1; done") << State::TooSlow << -1 << qint64(-1)
                               << "ip did not end within 2 s";
    // Both pipes close at once, which must not be taken for the program's end.
    QTest::newRow("its output closed, still running") << QByteArray("exec >&- 2>&-; exec sleep 60") << State::TooSlow
                                                      << -1 << qint64(-1) << "ip did not end within 2 s";
    QTest::newRow("a signal") << QByteArray("kill -KILL $$") << State::Killed << -1 << qint64(-1)
                              << "ip ended by signal " + QString::number(SIGKILL);
}

void TestSystemPrograms::boundsAndEnds()
{
    QFETCH(QByteArray, body);
    QFETCH(State, state);
    QFETCH(int, exitCode);
    QFETCH(qint64, outputSize);
    QFETCH(QString, why);

    FakePrograms fake;
    fake.add(QStringLiteral("sbin"), QStringLiteral("ip"), body);
    const ProgramRun run = fake.programs({QStringLiteral("sbin")}).run("ip", {});
    QCOMPARE(run.state, state);
    QCOMPARE(QString::fromStdString(run.why), why);
    if (state == State::Ended)
        QCOMPARE(run.exitCode, exitCode);
    if (outputSize >= 0)
        QCOMPARE(qint64(run.output.size()), outputSize);
    // Some overshoot is allowed, up to 64 KiB, but a run must not go on collecting from a program
    // that writes without end.
    QVERIFY(run.output.size() + run.errors.size() <= LIMIT + 64 * 1024);
}

// A program that leaves a child of its own holding its output: the run
// ends at its bound all the same, and the child does not outlive it.
void TestSystemPrograms::whatItStartedIsStoppedToo()
{
    FakePrograms fake;
    // The script itself ends at once, but the sleep has inherited its output and keeps the pipe
    // open. Its process number goes into a file beside the script, found through $0.
    fake.add(QStringLiteral("sbin"), QStringLiteral("ip"), "sleep 60 &\necho $! > \"$(dirname \"$0\")/child\"");
    const ProgramRun run = fake.programs({QStringLiteral("sbin")}).run("ip", {});
    QCOMPARE(run.state, State::TooSlow);
    QFile child(fake.folderPath(QStringLiteral("sbin/child")));
    QVERIFY(child.open(QIODevice::ReadOnly));
    const pid_t pid = child.readAll().trimmed().toInt();
    // toInt() gives 0 for text that is no number, and 0 is not a process to look up.
    QVERIFY(pid > 0);
    // Polls, since a killed process may take a moment to go. QTRY_VERIFY gives up after 5 s by
    // default, long before the sleep's 60 s, so the child's natural end cannot pass the test.
    QTRY_VERIFY(isGone(pid));
}

void TestSystemPrograms::argumentsAsBytes()
{
    FakePrograms fake;
    // Each argument is followed by a bar, which makes an empty one visible as "||". $0 comes first
    // and shows the path the program was started by.
    fake.add(QStringLiteral("sbin"), QStringLiteral("ip"), "printf '%s|' \"$0\" \"$@\"");
    // Not UTF-8, and what a shell would expand.
    const ProgramRun run
        = fake.programs({QStringLiteral("sbin")}).run("ip", {"b\xff\xfe", "$(touch x)", "a b", "", "-"});
    QCOMPARE(run.state, State::Ended);
    const std::string called = fake.folderPath(QStringLiteral("sbin/ip")).toStdString();
    QCOMPARE(run.output, called + "|b\xff\xfe|$(touch x)|a b||-|");
}

void TestSystemPrograms::foldersInOrderNeverPath()
{
    FakePrograms fake;
    fake.add(QStringLiteral("path"), QStringLiteral("ip"), "echo from PATH");
    // Put in front, so that a search through PATH would find this one first. The old folders stay,
    // as the scripts need cat, sleep and the like.
    qputenv("PATH", fake.folderPath(QStringLiteral("path")).toLocal8Bit() + ':' + qgetenv("PATH"));
    // One folder exists but is empty, the other is missing; both must be passed over and both
    // named in the reason.
    QDir().mkpath(fake.folderPath(QStringLiteral("first")));
    const QStringList folders{QStringLiteral("first"), QStringLiteral("second")};

    const ProgramRun none = fake.programs(folders).run("ip", {});
    QCOMPARE(none.state, State::NotFound);
    QCOMPARE(QString::fromStdString(none.why),
             "ip is in none of " + fake.folderPath(folders[0]) + ", " + fake.folderPath(folders[1]));

    fake.add(QStringLiteral("second"), QStringLiteral("ip"), "echo second");
    // Neither a folder of that name nor a file that cannot run.
    QDir().mkpath(fake.folderPath(QStringLiteral("first/ip")));
    // Folders normally carry execute permission too, so testing that alone would settle on
    // first/ip and never get to the second folder.
    QCOMPARE(fake.programs(folders).run("ip", {}).output, std::string("second\n"));
    // The empty folder has to go before a script can take its name.
    QDir().rmdir(fake.folderPath(QStringLiteral("first/ip")));
    fake.add(QStringLiteral("first"), QStringLiteral("ip"), "echo first");
    QVERIFY(QFile::setPermissions(fake.folderPath(QStringLiteral("first/ip")), QFile::ReadOwner));
    QCOMPARE(fake.programs(folders).run("ip", {}).output, std::string("second\n"));

    // Only the execute permission changes, which shows that it alone had hidden the script.
    // Reading stays allowed because sh must open the file.
    QVERIFY(QFile::setPermissions(fake.folderPath(QStringLiteral("first/ip")), QFile::ReadOwner | QFile::ExeOwner));
    QCOMPARE(fake.programs(folders).run("ip", {}).output, std::string("first\n"));
}

void TestSystemPrograms::checksSayWhy()
{
    FakePrograms fake;
    // One program is too slow and the other writes too much, so the two checks below meet
    // different reasons.
    fake.add(QStringLiteral("sbin"), QStringLiteral("ip"), "exec sleep 60");
    fake.add(QStringLiteral("sbin"), QStringLiteral("nft"), "exec cat /dev/zero");
    const core::SystemPrograms programs = fake.programs({QStringLiteral("sbin")});

    const core::RouteAnswer route = core::routeAsking(programs, core::PUBLIC_PROBE_ADDRESS);
    QCOMPARE(route.state, core::RouteAnswer::State::Unknown);
    QCOMPARE(route.text, std::string("ip route get did not answer: ip did not end within 2 s"));

    // An endless answer must come out as unknown, not as an empty rule set, which would read as no
    // firewall.
    const core::NftRuleset ruleset = core::readNftRuleset(programs);
    QCOMPARE(ruleset.state, core::NftRuleset::State::Unknown);
    const core::CheckReport report = core::checkNftables(ruleset, {"eth0"}, 33333);
    QCOMPARE(report.notes, std::vector<std::string>{"unknown: nft wrote more than 1 MiB"});
    // Not knowing the rules is told in a note and must not turn into a finding against the
    // firewall.
    QVERIFY(report.findings.empty());
}

QTEST_GUILESS_MAIN(TestSystemPrograms)
#include "tst_systemprograms.moc"
