// pellar-ctl's files and exit codes against simulated units in the private
// network: the results file looked at before anything is sent (a FIFO
// written into, the plan itself under another name refused), a plan that is
// no regular file refused at once, a plan piped in, the plan's name in JSON
// as given, and the exit status when output cannot be written before and
// after settings left.

#include "CtlPrograms.h"
#include "CtlRun.h"
#include "FifoEnds.h"
#include "UnitSimProcess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

namespace {

// Received::hex is compared with this as text, so the spelling counts: upper case, single blanks
// between bytes.
const QString DISCOVERY_HEX = QStringLiteral("7B C8 7D");
const QString BROADCAST = QStringLiteral("255.255.255.255");
// How many broadcasts other than a discovery the one row of PLAN is expected to cause. The tests
// that apply PLAN with success compare it with settingCount().
constexpr qsizetype SETTING_MESSAGES = 7;
// Unit 1 of the simulator, and a plan that gives it a new host name.
const QByteArray UNIT_MAC = "02-00-7F-00-00-02";
// A header and one row. runAgainstUnit() starts a single unit, so the row has to carry that unit's
// MAC to find anything to set.
const QByteArray PLAN = "mac,hostname\n" + UNIT_MAC + ",cam-a\n";
const QString WAIT = QStringLiteral("0.3");

// Counts the broadcasts that are not a discovery. Queries sent to a unit's own address drop out by
// their target: one discovery, eight unicast queries and seven settings give 7.
qsizetype settingCount(const QList<Received> &traffic)
{
    return std::count_if(traffic.begin(), traffic.end(), [](const Received &datagram) {
        return datagram.to == BROADCAST && datagram.hex != DISCOVERY_HEX;
    });
}

// lstat() and not stat(), so that a symbolic link is reported as a link and not as what it points
// to. A path that cannot be looked at gives 0, which equals none of the S_IF types the tests
// compare with.
mode_t typeOf(const QByteArray &path)
{
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// A folder of files for one run, named by their bytes.
class Folder
{
public:
    // The name is joined on as raw bytes and never encoded, so a byte such as 0xFF reaches the
    // file system unchanged. An empty name gives the folder itself with a slash at its end.
    QByteArray path(const QByteArray &name) const { return QFile::encodeName(m_dir.path()) + '/' + name; }
    // Decoding loses bytes that are not UTF-8, so the result leads back to the file only for names
    // that are. For others use path().
    QString pathText(const QByteArray &name) const { return QFile::decodeName(path(name)); }
    // Goes through open(2) and not QFile, which could not name a file whose bytes are not UTF-8.
    // True only if the file was opened, took all the bytes in one write and closed without error.
    bool write(const QByteArray &name, const QByteArray &bytes) const
    {
        // Noted before the file is opened, so that the destructor also removes a file whose write
        // failed half way.
        m_written.append(name);
        const int file = ::open(path(name).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool written = file >= 0 && ::write(file, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
        // close() stands before written in the condition: were it the other way round, a short
        // write would skip the close and leak the descriptor.
        return file >= 0 && ::close(file) == 0 && written;
    }
    QByteArray read(const QByteArray &name) const
    {
        // The placeholder text makes a file that cannot be opened differ from an empty one in a
        // comparison.
        QFile file(pathText(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
    }
    bool makeFifo(const QByteArray &name) const { return ::makeFifo(pathText(name)); }
    // QTemporaryDir removes what Qt can name; a name that is not UTF-8
    // goes by its bytes.
    ~Folder()
    {
        // This body runs before m_dir is destroyed, so the files are gone by the time
        // QTemporaryDir removes the folder. A file that is already missing only makes unlink()
        // fail, which is ignored.
        for (const QByteArray &name : m_written)
            ::unlink(path(name).constData());
    }
    // Has to be spelt out: declaring the deleted copy constructor below takes away the implicit
    // default one. Copies are ruled out because each would unlink the same files.
    Folder() = default;
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

private:
    QTemporaryDir m_dir;
    // Mutable because write() is const towards its callers and still has to note what the
    // destructor must remove.
    mutable QList<QByteArray> m_written;
};

// pellar-ctl as a script starts it, with what it needs set up first.
CtlResult runCtlWith(const QStringList &arguments, const std::function<void(QProcess &)> &setUp,
                     const QByteArray &input = {})
{
    QProcess process;
    // Before start(), since redirected channels and a child process modifier take effect only when
    // the process is started.
    setUp(process);
    process.start(ctlPath(), arguments);
    // Null and empty differ here. The default, a null array, leaves standard input as setUp
    // arranged it; an empty array that is not null is sent as input of no bytes. Closing the
    // channel gives the program its end of file, without which reading to the end would not
    // finish.
    if (!input.isNull()) {
        process.write(input);
        process.closeWriteChannel();
    }
    return finishedCtl(process);
}

// What one run left behind: how pellar-ctl ended, and the datagrams the simulator received.
struct Run {
    CtlResult ctl;
    QList<Received> traffic;
};

// Starts a simulator with one unit plus the options given, runs pellar-ctl to its end, then
// collects the traffic. setUp gets the process before it starts, and input is handed on to
// runCtlWith(), where null means none.
Run runAgainstUnit(const QStringList &simulator, const QStringList &arguments,
                   const std::function<void(QProcess &)> &setUp = [](QProcess &) {}, const QByteArray &input = {})
{
    Run run;
    UnitSimProcess sim;
    // QVERIFY cannot stand here, as it returns without a value. A simulator that does not start
    // yields a Run as constructed, with no traffic.
    if (!sim.start(QStringList{"--units", "1"} + simulator))
        return run;
    run.ctl = runCtlWith(arguments, setUp, input);
    // Stopped before its record is read, so that nothing is added to the traffic while it is
    // taken.
    sim.stop();
    run.traffic = sim.received();
    return run;
}

} // namespace

// Qt Test runs initTestCase() first and skips the tests if it fails. Each slot ending in _data
// fills the table for the slot of the same name, which then runs once per row.
class TestCtlFiles final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void writesResultsIntoFifo();
    void refusesResultsTarget_data();
    void refusesResultsTarget();
    void refusesPlanThatIsNoRegularFile_data();
    void refusesPlanThatIsNoRegularFile();
    void readsPlanFromStandardInput_data();
    void readsPlanFromStandardInput();
    void namesPlanAsGiven_data();
    void namesPlanAsGiven();
    void exitStatusWhenOutputFails_data();
    void exitStatusWhenOutputFails();
};

void TestCtlFiles::initTestCase()
{
    verifyCtlAndSimulatorBuilt();
}

void TestCtlFiles::writesResultsIntoFifo()
{
    Folder folder;
    QVERIFY(folder.write("plan.csv", PLAN));
    QVERIFY(folder.makeFifo("results.fifo"));
    // The reader is there before pellar-ctl looks, as a pipeline's is.
    const FifoReader reader(folder.pathText("results.fifo"));
    QVERIFY(reader.isOpen());

    const Run run = runAgainstUnit(
        {}, {"apply", folder.pathText("plan.csv"), "--wait", WAIT, "--results", folder.pathText("results.fifo")});

    QVERIFY2(run.ctl.exitCode == 0, run.ctl.said());
    // Reading after pellar-ctl has ended is enough, because output this short fits into the pipe's
    // buffer. Expected are a UTF-8 byte order mark, CRLF line ends, and the plan's own columns
    // followed by the result.
    QCOMPARE(reader.readAvailable(), "\xEF\xBB\xBFmac,hostname,result\r\n" + UNIT_MAC + ",cam-a,applied: read back at 127.0.0.2\r\n");
    // Still a FIFO: the results went into it, and no regular file was put in its place.
    QCOMPARE(typeOf(folder.path("results.fifo")), mode_t(S_IFIFO));
    QCOMPARE(settingCount(run.traffic), SETTING_MESSAGES);
}

// The targets are relative to the test's folder, which does not exist yet when this table is
// filled; refusesResultsTarget() creates them.
void TestCtlFiles::refusesResultsTarget_data()
{
    QTest::addColumn<QByteArray>("results");
    QTest::addColumn<bool>("planOnInput"); // PLAN is -, standard input the plan file
    QTest::addColumn<QByteArray>("reason");

    // A hard link is a regular file with a path of its own, so neither comparing paths nor
    // following links would show that it is the plan.
    QTest::newRow("the plan by a hard link") << QByteArray("hard.csv") << false << QByteArray("it is the plan itself");
    QTest::newRow("the plan by a symbolic link")
        << QByteArray("symbolic.csv") << false << QByteArray("it is the plan itself");
    // Resolves only because refusesResultsTarget() creates "folder"; the text differs from the
    // plan's path though the file is the same.
    QTest::newRow("the plan spelt otherwise")
        << QByteArray("folder/../plan.csv") << false << QByteArray("it is the plan itself");
    // The plan argument is "-" here, so there is no plan path to compare with: the match has to
    // come from the file that is open as standard input.
    QTest::newRow("the plan on standard input, by its path")
        << QByteArray("plan.csv") << true << QByteArray("it is the plan itself");
    QTest::newRow("a folder") << QByteArray("folder") << false << QByteArray("it is a folder");
    // Opening such a FIFO for writing would normally block until a reader comes, so this row would
    // hang if the target were simply opened.
    QTest::newRow("a FIFO nobody reads")
        << QByteArray("nobody.fifo") << false << QByteArray("it is a FIFO that no program reads from");
    QTest::newRow("in a folder that is not there")
        << QByteArray("missing/results.csv") << false << QByteArray("No such file or directory");
}

// Refused before the inventory: nothing is sent, not even a discovery, and
// the plan keeps its bytes.
void TestCtlFiles::refusesResultsTarget()
{
    QFETCH(QByteArray, results);
    QFETCH(bool, planOnInput);
    QFETCH(QByteArray, reason);
    Folder folder;
    QVERIFY(folder.write("plan.csv", PLAN));
    // Each row gets all the targets, though it uses one, so the checks on file types at the end
    // hold for every row.
    QCOMPARE(::link(folder.path("plan.csv").constData(), folder.path("hard.csv").constData()), 0);
    // The link's target is relative and is resolved from the link's own folder, so the bare file
    // name is enough.
    QCOMPARE(::symlink("plan.csv", folder.path("symbolic.csv").constData()), 0);
    QVERIFY(QDir().mkdir(folder.pathText("folder")));
    QVERIFY(folder.makeFifo("nobody.fifo"));
    const QString plan = planOnInput ? QStringLiteral("-") : folder.pathText("plan.csv");

    const Run run = runAgainstUnit({}, {"apply", plan, "--wait", WAIT, "--results", folder.pathText(results)},
                                   [&](QProcess &process) {
                                       // With "-" as the plan, the plan file itself becomes
                                       // standard input, not a pipe carrying its bytes; otherwise
                                       // there would be no common file to recognise.
                                       if (planOnInput)
                                           process.setStandardInputFile(folder.pathText("plan.csv"));
                                   });

    QVERIFY2(run.ctl.exitCode == 2, run.ctl.said());
    // The path is expected as it was given, without tidying: "folder/../plan.csv" appears in the
    // message with its dots.
    QVERIFY2(run.ctl.errors.contains("pellar-ctl: cannot write the results to " + folder.path(results) + ": " + reason
                                     + "; nothing was sent\n"),
             run.ctl.said());
    // Stricter than settingCount() being 0, as a discovery or a query would fail it too. value(0)
    // gives an empty entry for an empty list, so building the message is harmless when there is no
    // traffic.
    QVERIFY2(run.traffic.isEmpty(), qPrintable(run.traffic.value(0).hex));
    QCOMPARE(folder.read("plan.csv"), PLAN);
    // Shows that the link was not replaced by a file of results, which would leave the plan's
    // bytes intact and pass the check above.
    QCOMPARE(typeOf(folder.path("symbolic.csv")), mode_t(S_IFLNK));
    QCOMPARE(typeOf(folder.path("nobody.fifo")), mode_t(S_IFIFO));
}

void TestCtlFiles::refusesPlanThatIsNoRegularFile_data()
{
    QTest::addColumn<QByteArray>("plan");
    QTest::addColumn<QByteArray>("reason");

    // Opened as a file is, it would wait for a writer that never comes.
    QTest::newRow("a FIFO without a writer") << QByteArray("plan.fifo") << QByteArray("it is a FIFO, not a regular file");
    QTest::newRow("a folder") << QByteArray("folder") << QByteArray("it is a folder, not a regular file");
}

void TestCtlFiles::refusesPlanThatIsNoRegularFile()
{
    QFETCH(QByteArray, plan);
    QFETCH(QByteArray, reason);
    Folder folder;
    QVERIFY(folder.makeFifo("plan.fifo"));
    QVERIFY(QDir().mkdir(folder.pathText("folder")));

    const Run run = runAgainstUnit({}, {"apply", folder.pathText(plan), "--wait", WAIT});

    QVERIFY2(run.ctl.exitCode == 2, run.ctl.said());
    // The whole of standard error is compared, so a second message or a warning would fail the
    // test as well.
    QCOMPARE(run.ctl.errors, "pellar-ctl: cannot read the plan " + folder.path(plan) + ": " + reason + '\n');
    QVERIFY(run.traffic.isEmpty());
}

void TestCtlFiles::readsPlanFromStandardInput_data()
{
    QTest::addColumn<QByteArray>("plan"); // null: standard input closed
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<qsizetype>("settings");
    QTest::addColumn<QByteArray>("said"); // on standard error

    QTest::newRow("a plan") << PLAN << 0 << SETTING_MESSAGES << QByteArray();
    QTest::newRow("a plan refused")
        << "mac,netmask\n" + UNIT_MAC + ",255.0.255.0\n" << 2 << qsizetype(0)
        << QByteArray("(standard input):2: netmask 255.0.255.0 is not ones followed by zeros\n");
    // Read as empty, not from whatever took its descriptor (a socket).
    QTest::newRow("standard input closed")
        << QByteArray() << 2 << qsizetype(0) << QByteArray("(standard input):1: the file has no header line");
}

void TestCtlFiles::readsPlanFromStandardInput()
{
    QFETCH(QByteArray, plan);
    QFETCH(int, exitCode);
    QFETCH(qsizetype, settings);
    QFETCH(QByteArray, said);

    const Run run = runAgainstUnit(
        {}, {"apply", "-", "--wait", WAIT, "--json"},
        [&plan](QProcess &process) {
            // Runs in the child between fork and exec, after QProcess has set up its channels, so
            // pellar-ctl starts with descriptor 0 free for the next file or socket it opens.
            if (plan.isNull())
                process.setChildProcessModifier([] { ::close(STDIN_FILENO); });
        },
        plan.isNull() ? QByteArray() : plan);

    QVERIFY2(run.ctl.exitCode == exitCode, run.ctl.said());
    // JSON is expected from refused plans too. It names the plan "-" as on the command line, while
    // messages call it "(standard input)".
    QCOMPARE(run.ctl.json().value("plan").toString(), QStringLiteral("-"));
    QVERIFY2(run.ctl.errors.contains(said), run.ctl.said());
    QCOMPARE(settingCount(run.traffic), settings);
    // Only the successful row has a result to look at; the refused ones end here.
    if (exitCode == 0)
        QCOMPARE(run.ctl.json().value("rows").toArray().first().toObject().value("result").toString(),
                 QStringLiteral("applied"));
}

// The hex column holds the bytes of the name as given on the command line: 62 FF 2E 63 73 76 is b,
// 0xFF and ".csv", with no folder in front.
void TestCtlFiles::namesPlanAsGiven_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("plan");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("hex"); // empty: no plan_hex

    // A backslash is plain ASCII, so the name survives in JSON as it is and needs no plan_hex.
    QTest::newRow("a backslash") << QByteArray("a\\b.csv") << PLAN << "a\\b.csv" << QString();
    // 0xFF occurs nowhere in UTF-8. The readable name gets U+FFFD in its place, and only plan_hex
    // still tells which byte it was.
    QTest::newRow("not UTF-8") << QByteArray("b\xFF.csv") << PLAN << "b\uFFFD.csv" << "62 FF 2E 63 73 76";
    QTest::newRow("not UTF-8, refused")
        << QByteArray("b\xFF.csv") << QByteArray("mac,dhcp\n" + UNIT_MAC + ",maybe\n") << "b\uFFFD.csv"
        << "62 FF 2E 63 73 76";
}

void TestCtlFiles::namesPlanAsGiven()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, plan);
    QFETCH(QString, shown);
    QFETCH(QString, hex);
    Folder folder;
    QVERIFY(folder.write(name, plan));

    // The name's bytes as they are, through printf's octal escapes:
    // QProcess would pass its arguments through UTF-8.
    QString escaped;
    // Three digits with leading zeros, so that a digit following in the name is not taken into the
    // escape: b becomes \142, a backslash \134 and 0xFF \377. Without the cast to unsigned char,
    // 0xFF could be sign-extended into a far larger number.
    for (const char byte : name)
        escaped += QStringLiteral("\\%1").arg(unsigned(static_cast<unsigned char>(byte)), 3, 8, QLatin1Char('0'));
    UnitSimProcess sim;
    QVERIFY(sim.start({"--units", "1"}));
    QProcess ctl;
    // Lets the plan be given by its bare name, so that the JSON is expected to show just that name
    // and no temporary folder.
    ctl.setWorkingDirectory(folder.pathText(""));
    // In the script $0 is the path of pellar-ctl and $1 the escaped name. exec puts pellar-ctl in
    // the shell's place, so waiting for this process waits for pellar-ctl itself.
    ctl.start(QStringLiteral("sh"),
              {"-c", R"sh(exec "$0" apply "$(printf "$1")" --dry-run --wait 0.3 --json)sh", ctlPath(), escaped});
    QVERIFY(ctl.waitForFinished(CTL_WAIT_MS));
    sim.stop();
    const QByteArray output = ctl.readAllStandardOutput();
    const QJsonObject json = QJsonDocument::fromJson(output).object();

    QVERIFY2(!json.isEmpty(), output + ctl.readAllStandardError());
    QCOMPARE(json.value("plan").toString(), shown);
    QCOMPARE(json.value("plan_hex").toString(), hex);
    // Checked apart from the value, because a missing key and an empty string both read as an
    // empty QString.
    QCOMPARE(json.contains("plan_hex"), !hex.isEmpty());
    QCOMPARE(settingCount(sim.received()), qsizetype(0));
}

// PLAN and RESULTS in the arguments and complaints are placeholders; exitStatusWhenOutputFails()
// puts in the real paths once its folder exists.
void TestCtlFiles::exitStatusWhenOutputFails_data()
{
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<QStringList>("arguments"); // RESULTS stands for the results file
    QTest::addColumn<bool>("resultsFail");      // else standard output is full
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("complaint");

    const QStringList set{"set", "127.0.0.2", "--hostname", "cam-a", "--timeout", WAIT};
    const QStringList apply{"apply", "PLAN", "--wait", WAIT, "--settle", "0.2"};
    const QStringList withResults{"--results", "RESULTS"};
    // Unit 1 takes no settings, so what is read back differs from what was asked.
    const QStringList ignoring{"--ignore-settings", "1"};
    const QByteArray full = "pellar-ctl: write error: No space left on device";
    const QByteArray fullAfter = full + " (settings were sent)\n";
    const QByteArray resultsLost = "pellar-ctl: could not write the results to RESULTS: File too large\n";

    // Settings sent: a success must not read as 1 ("nothing sent"), and
    // every status below 5 becomes 5 ("sent, not fully reported").
    QTest::newRow("set, sent and verified") << QStringList() << set << false << 5 << fullAfter;
    QTest::newRow("set, sent and differs") << ignoring << set << false << 5 << fullAfter;
    QTest::newRow("apply, applied") << QStringList() << apply << false << 5 << fullAfter;
    QTest::newRow("apply, differs") << ignoring << apply << false << 5 << fullAfter;
    QTest::newRow("apply, applied, results not written")
        << QStringList() << apply + withResults << true << 5 << resultsLost;
    QTest::newRow("apply, differs, results not written") << ignoring << apply + withResults << true << 5 << resultsLost;
    // Nothing sent: the output failure's own 1.
    QTest::newRow("set, no answer, nothing sent")
        << QStringList() << QStringList{"set", "127.0.0.9", "--hostname", "cam-a", "--timeout", "0.1"} << false << 1
        << full + '\n';
    QTest::newRow("apply --dry-run") << QStringList() << apply + QStringList{"--dry-run"} << false << 1 << full + '\n';
    QTest::newRow("apply --dry-run, results not written")
        << QStringList() << apply + withResults + QStringList{"--dry-run"} << true << 1 << resultsLost;
}

void TestCtlFiles::exitStatusWhenOutputFails()
{
    QFETCH(QStringList, simulator);
    QFETCH(QStringList, arguments);
    QFETCH(bool, resultsFail);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, complaint);
    Folder folder;
    QVERIFY(folder.write("plan.csv", PLAN));
    // Works on this row's own copy, which QFETCH made. The match is case-sensitive, so the option
    // --results is left alone when RESULTS is replaced below.
    arguments.replaceInStrings(QStringLiteral("PLAN"), folder.pathText("plan.csv"));
    arguments.replaceInStrings(QStringLiteral("RESULTS"), folder.pathText("results.csv"));
    complaint.replace("RESULTS", folder.path("results.csv"));

    const Run run = runAgainstUnit(simulator, arguments, [resultsFail](QProcess &process) {
        if (!resultsFail) {
            // Opening /dev/full succeeds and every write to it fails with "No space left on
            // device".
            process.setStandardOutputFile(QStringLiteral("/dev/full"));
            return;
        }
        // A file may grow to a few bytes: the results file's first write
        // fails, standard output (a pipe) is not held to it.
        process.setChildProcessModifier([] {
            // The header alone is 24 bytes, 3 of byte order mark and 21 of text, so it cannot fit
            // in 16. The limit and the ignored signal both survive exec; with SIGXFSZ at its
            // default the process would be killed instead of seeing "File too large".
            const rlimit small{16, 16};
            ::setrlimit(RLIMIT_FSIZE, &small);
            ::signal(SIGXFSZ, SIG_IGN);
        });
    });

    QVERIFY2(run.ctl.exitCode == exitCode, run.ctl.said());
    // The complaint has to come last; other messages may stand before it. As it includes the line
    // end, the plain complaint does not match one that goes on with "(settings were sent)".
    QVERIFY2(run.ctl.errors.endsWith(complaint), run.ctl.said());
    // Holds for every row: those without --results never ask for the file, and after a failed
    // write no partial file may stay behind.
    QVERIFY(!QFile::exists(folder.pathText("results.csv")));
}

// Gives the test a QCoreApplication, which needs no display. The include after it is required
// because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestCtlFiles)
#include "tst_ctlfiles.moc"
