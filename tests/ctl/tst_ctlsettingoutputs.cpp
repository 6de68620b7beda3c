// pellar-ctl's outputs that carry setting values, byte for byte, against
// golden files: inventory, get, set, apply (its dry run and its results
// file) and discover, for people, as JSON and as CSV, with values that each
// output must escape, guard or type its own way. Two kinds of unit give
// them: the simulator holding hostile values (HostileUnits.h), and a unit
// that answers fixed bytes, among them a flag byte no simulated unit sends.
// Times vary from run to run and are masked; nothing else is.

#include "CtlPrograms.h"
#include "CtlRun.h"
#include "GoldenFiles.h"
#include "HostileUnits.h"
#include "TestBytes.h"
#include "UdpPeer.h"
#include "UnitSimProcess.h"

#include <QEventLoop>
#include <QFile>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <map>

namespace {

using namespace std::chrono_literals;

// Bare names: runCtlIn makes the run's temporary folder the working directory, so they resolve
// there and the arguments hold no path that changes from run to run.
const char *const PLAN_NAME = "plan.csv";
const char *const RESULTS_NAME = "results.csv";
constexpr std::uint16_t UNIT_PORT = 33334;
constexpr std::uint16_t LISTEN_PORT = 33333;

// A unit that answers every query with the same bytes and takes no setting:
// DHCP's byte 0x31 reads as off (only 0x01 is on), the host name holds an
// escape, a tab and a quote behind a formula's start, the netmask's answer
// stops after its head (its octets read as 0), the gateway is all 255.
const char *const LITERAL_ADDRESS = "127.0.0.9";
// Keyed by the code in a query's second byte. An item's query is its answer's code plus 100: query
// 110 is answered with 0A, which is 10. The discovery is answered under its own code, C8 being
// 200. The order counts as well: watchedAnswers sends the answers by rising key, so the
// discovery's comes last there.
const std::map<int, const char *> LITERAL_ANSWERS{
    {200, "7B C8 7D 4F 44 44"}, // the discovery: ODD
    {101, "7B 01 7D 31"},
    {102, "7B 02 7D 01"},
    {103, "7B 03 7D 2D 31 1B 5B 32 4A 09 22 00"},
    {110, "7B 0A 7D FF FF FF FF"},
    {111, "7B 0B 7D"},
    {112, "7B 0C 7D 7F 00 00 09"},
    {113, "7B 0D 7D 00 1A 2B 3C 4D 5E"},
    {114, "7B 0E 7D 0A 00 FF 00"},
};

// Socket notifiers drive this unit, so it answers only while its thread's event loop turns; a
// blocking wait for pellar-ctl would leave the queries unread. Its sockets are bound once the
// constructor returns, and a query that comes after that waits in a socket's buffer until the loop
// gets to it.
class LiteralUnit final : public QObject
{
public:
    LiteralUnit()
        : m_own(LITERAL_ADDRESS, UNIT_PORT)
        , m_broadcast("255.255.255.255", UNIT_PORT)
    {
        for (const UdpPeer *peer : {&m_own, &m_broadcast}) {
            auto *notifier = new QSocketNotifier(peer->descriptor(), QSocketNotifier::Read, this);
            connect(notifier, &QSocketNotifier::activated, this, [this, peer] { answerWhatCame(*peer); });
        }
    }

private:
    void answerWhatCame(const UdpPeer &peer)
    {
        // One activation may stand for several datagrams, so the socket is read until nothing is
        // left in it.
        while (const auto datagram = peer.receive(0ms)) {
            if (datagram->bytes.size() < 2)
                continue;
            // A setting message carries the plain code, such as 03 for a host name, and the map
            // has no key 3: it gets no answer and changes nothing. The query 7B 67 7D carries
            // 0x67, which is 103, and gets the host name.
            const auto answer = LITERAL_ANSWERS.find(datagram->bytes[1]);
            if (answer != LITERAL_ANSWERS.end())
                m_own.sendTo(datagram->senderIp, LISTEN_PORT, hexBytes(answer->second));
        }
    }

    UdpPeer m_own;
    UdpPeer m_broadcast; // the discovery's
};

struct Run {
    int exitCode = -1; // -1: it crashed or did not end in time
    QByteArray output;
    QByteArray errors;
};

// pellar-ctl in folder, the event loop turning meanwhile so that a unit of
// the test's own can answer it.
Run runCtlIn(const QString &folder, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    // One locale for every run: the decimal point of a time, the encoding
    // of an argument.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(environment);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // QProcess does not emit finished for a program that could not be started, so without this the
    // loop would turn until the timer ends it. A crash needs no case here, since finished follows
    // it.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    // The upper bound of a run. The loop is the timer's context, so the timer is dropped with it
    // and cannot fire into a later test after a quick run.
    QTimer::singleShot(CTL_WAIT_MS, &loop, &QEventLoop::quit);
    process.start(ctlPath(), arguments);
    loop.exec();
    Run run;
    // Still running here means that the timer ended the loop. The process is killed and waited
    // for, so that it no longer holds port 33333 when the next run starts, and exitCode keeps its
    // -1.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    } else if (process.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process.exitCode();
    }
    run.output = process.readAllStandardOutput();
    run.errors = process.readAllStandardError();
    return run;
}

// The times an output gives, which differ from run to run.
QByteArray masked(const QByteArray &text)
{
    // Digits alone are masked and the key stays in place: a null or a text as the value would pass
    // through and show as a difference.
    static const QRegularExpression lastAnswer(QStringLiteral(R"("last_answer_us":\d+)"));
    static const QRegularExpression seconds(QStringLiteral(R"(\b\d+\.\d{3} s from the discovery)"));
    // Without the multiline option ^ would match at the start of the whole text alone, and the
    // times of watch's later lines would stay.
    static const QRegularExpression watchTime(QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d{3}  )"),
                                              QRegularExpression::MultilineOption);
    static const QRegularExpression watchJsonTime(
        QStringLiteral(R"("time":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d")"));
    // Latin-1 maps each byte to one character and back, so bytes that are no UTF-8 come through
    // unchanged, and a two-byte UTF-8 letter travels as two characters. Decoding as UTF-8 would
    // put replacement characters for broken bytes and hide them from a comparison byte for byte.
    QString latin1 = QString::fromLatin1(text);
    latin1.replace(lastAnswer, QStringLiteral("\"last_answer_us\":TIME"));
    latin1.replace(seconds, QStringLiteral("TIME s from the discovery"));
    latin1.replace(watchTime, QStringLiteral("TIME  "));
    latin1.replace(watchJsonTime, QStringLiteral("\"time\":\"TIME\""));
    return latin1.toLatin1();
}

// Whether port 33333 is bound in the network the process sees.
bool listenPortBound(qint64 pid)
{
    // The table writes ports as four hex digits, and 33333 is 0x8235. It lists the IPv4 UDP
    // sockets of the whole network namespace, so it tells that the port is bound, not by whom.
    QFile table(QStringLiteral("/proc/%1/net/udp").arg(pid));
    return table.open(QIODevice::ReadOnly) && table.readAll().contains(":8235 ");
}

} // namespace

// hostileValues and literalAnswers share their columns and checkRun, and differ in who answers.
// watchedAnswers stands apart: watch does not end by itself, so that test has to send, count lines
// and interrupt it.
class TestCtlSettingOutputs final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void hostileValues_data();
    void hostileValues();
    void literalAnswers_data();
    void literalAnswers();
    void watchedAnswers_data();
    void watchedAnswers();

private:
    void addColumns();
    void checkRun(const QString &folder, const Run &run);
};

void TestCtlSettingOutputs::initTestCase()
{
    verifyCtlAndSimulatorBuilt();
}

// A row's values are matched to these columns by position, so a new column needs a value at the
// same place in the rows of both tables. A plain string literal enters a row as a QString, which
// is why values for the byte array columns have to be QByteArray.
void TestCtlSettingOutputs::addColumns()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("plan");       // written as plan.csv beside the run, when given
    QTest::addColumn<QString>("golden");        // standard output's file
    QTest::addColumn<QString>("resultsGolden"); // results.csv's file, when the run writes one
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("errors");     // standard error, masked
}

namespace {

// Each of the four hostile units given new values, a unit the plan does not
// find, and the unit whose NTP server never answers.
const QByteArray HOSTILE_PLAN = "mac,hostname,ip,gateway,dhcp,ntp_server\r\n"
                                "02-00-7F-00-00-02,\"x\"\"y\\z\",,10.255.0.1,,\r\n"
                                "02-00-7F-00-00-03,=h\xC3\xA9,,,off,\r\n"
                                "02-00-7F-00-00-04,,127.0.0.9,,,0.0.0.0\r\n"
                                "02-00-7F-00-00-05,four,,,,\r\n"
                                "0A-00-00-00-00-01,new,,,,\r\n";
// One unit given a host name, which every unit takes when each takes every
// broadcast: the others are changed unasked.
const QByteArray COLLATERAL_PLAN = "mac,hostname\r\n02-00-7F-00-00-02,solo\r\n";
// The MAC address is the one LITERAL_ANSWERS gives under 113, so the plan finds the unit. The unit
// answers NTP with 01, on, and a name other than new, so both wishes are changes.
const QByteArray LITERAL_PLAN = "mac,hostname,ntp\r\n00-1A-2B-3C-4D-5E,new,off\r\n";

const QByteArray NTP_SERVER_UNANSWERED = "pellar-ctl: 127.0.0.5 on lo: NTP server did not answer, asked twice\n";

// Written as masked() leaves the line, with TIME for the seconds. For 1 and 0 it says "1 unit
// read" and "0 queries asked a second time": a count of exactly 1 takes the singular.
QByteArray readingSummary(int units, int retries)
{
    return "pellar-ctl: " + QByteArray::number(units) + (units == 1 ? " unit" : " units")
           + " read, TIME s from the discovery to the last answer; " + QByteArray::number(retries)
           + (retries == 1 ? " query" : " queries") + " asked a second time\n";
}

} // namespace

void TestCtlSettingOutputs::hostileValues_data()
{
    addColumns();
    QTest::addColumn<QStringList>("simulator"); // beyond the hostile units' own arguments

    const QString apply = QStringLiteral("apply");
    const QString wait = QStringLiteral("--wait");
    const QString shortWait = QStringLiteral("0.3");
    const QByteArray inventoryErrors = NTP_SERVER_UNANSWERED + readingSummary(4, 1);

    QTest::newRow("discover, JSON") << QStringList{"discover", wait, shortWait, "--json"} << QByteArray()
                                    << "discover.json" << QString() << 0 << QByteArray() << QStringList();
    QTest::newRow("discover, CSV") << QStringList{"discover", wait, shortWait, "--csv"} << QByteArray()
                                   << "discover.csv" << QString() << 0 << QByteArray() << QStringList();
    // An item without an answer makes inventory end with 3 in each of its three formats. Its
    // complaint and the summary go to standard error and stay out of the golden file.
    QTest::newRow("inventory, for people") << QStringList{"inventory", wait, shortWait} << QByteArray()
                                           << "inventory.txt" << QString() << 3 << inventoryErrors << QStringList();
    QTest::newRow("inventory, JSON") << QStringList{"inventory", wait, shortWait, "--json"} << QByteArray()
                                     << "inventory.json" << QString() << 3 << inventoryErrors << QStringList();
    QTest::newRow("inventory, CSV") << QStringList{"inventory", wait, shortWait, "--csv"} << QByteArray()
                                    << "inventory.csv" << QString() << 3 << inventoryErrors << QStringList();
    QTest::newRow("get, for people") << QStringList{"get", "127.0.0.2"} << QByteArray() << "get.txt" << QString()
                                     << 0 << QByteArray() << QStringList();
    QTest::newRow("get, JSON") << QStringList{"get", "127.0.0.3", "--json"} << QByteArray() << "get.json"
                               << QString() << 0 << QByteArray() << QStringList();
    // For get, unlike inventory, the same unanswered item is no failure: the exit code is 0 and
    // standard error stays empty.
    QTest::newRow("get an item without answer, for people")
        << QStringList{"get", "127.0.0.5"} << QByteArray() << "get-unanswered.txt" << QString() << 0 << QByteArray()
        << QStringList();
    QTest::newRow("get an item without answer, JSON")
        << QStringList{"get", "127.0.0.5", "--json"} << QByteArray() << "get-unanswered.json" << QString() << 0
        << QByteArray() << QStringList();
    QTest::newRow("set, for people")
        << QStringList{"set", "127.0.0.3", "--hostname", "x\"\\\u00e9", "--gateway", "0.0.0.255", "--dhcp", "on"}
        << QByteArray() << "set.txt" << QString() << 0 << QByteArray() << QStringList();
    QTest::newRow("set, JSON") << QStringList{"set", "127.0.0.2", "--json", "--hostname", "", "--ntp", "off",
                                              "--netmask", "255.255.255.255"}
                               << QByteArray() << "set.json" << QString() << 0 << QByteArray() << QStringList();
    // The one unanswered item stops set before anything is sent, although the NTP server is not
    // what was to change.
    QTest::newRow("set refused after an item without answer, for people")
        << QStringList{"set", "127.0.0.5", "--hostname", "x"} << QByteArray() << "set-refused.txt" << QString() << 3
        << QByteArray("pellar-ctl: nothing sent to 127.0.0.5: NTP server did not answer\n") << QStringList();
    QTest::newRow("set refused after an item without answer, JSON")
        << QStringList{"set", "127.0.0.5", "--hostname", "x", "--json"} << QByteArray() << "set-refused.json"
        << QString() << 3 << QByteArray("pellar-ctl: nothing sent to 127.0.0.5: NTP server did not answer\n")
        << QStringList();
    QTest::newRow("apply's dry run, for people")
        << QStringList{apply, PLAN_NAME, wait, shortWait, "--dry-run"} << HOSTILE_PLAN << "apply-dry-run.txt"
        << QString() << 3 << QByteArray() << QStringList();
    QTest::newRow("apply's dry run, JSON")
        << QStringList{apply, PLAN_NAME, wait, shortWait, "--dry-run", "--json"} << HOSTILE_PLAN
        << "apply-dry-run.json" << QString() << 3 << QByteArray() << QStringList();
    QTest::newRow("apply, for people, with its results file")
        << QStringList{apply, PLAN_NAME, wait, shortWait, "--results", RESULTS_NAME} << HOSTILE_PLAN << "apply.txt"
        << "apply-results.csv" << 3 << QByteArray() << QStringList();
    QTest::newRow("apply, JSON") << QStringList{apply, PLAN_NAME, wait, shortWait, "--json"} << HOSTILE_PLAN
                                 << "apply.json" << QString() << 3 << QByteArray() << QStringList();
    QTest::newRow("apply with units changed unasked, for people")
        << QStringList{apply, PLAN_NAME, wait, shortWait} << COLLATERAL_PLAN << "apply-collateral.txt" << QString()
        << 4 << QByteArray() << QStringList{"--broadcast-settings", "every"};
    QTest::newRow("apply with units changed unasked, JSON")
        << QStringList{apply, PLAN_NAME, wait, shortWait, "--json"} << COLLATERAL_PLAN << "apply-collateral.json"
        << QString() << 4 << QByteArray() << QStringList{"--broadcast-settings", "every"};
}

void TestCtlSettingOutputs::checkRun(const QString &folder, const Run &run)
{
    // QFETCH looks a column up by name in the row being run, so it works from this helper too. A
    // failed check returns from the helper only; both tests call it as their last statement, so
    // nothing runs on after a failure.
    QFETCH(QString, golden);
    QFETCH(QString, resultsGolden);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, errors);
    const QByteArray said = "exit " + QByteArray::number(run.exitCode) + '\n' + run.output + run.errors;
    QVERIFY2(run.exitCode == exitCode, said.constData());
    QCOMPARE(masked(run.errors), errors);
    const QString difference = goldenDifference(golden, masked(run.output));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    if (!resultsGolden.isEmpty()) {
        QFile results(folder + u'/' + QLatin1String(RESULTS_NAME));
        QVERIFY(results.open(QIODevice::ReadOnly));
        // Compared without masked(), so a results file that held a time of the run would differ.
        const QString resultsDifference = goldenDifference(resultsGolden, results.readAll());
        QVERIFY2(resultsDifference.isEmpty(), qPrintable(resultsDifference));
    }
}

void TestCtlSettingOutputs::hostileValues()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, plan);
    QFETCH(QStringList, simulator);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (!plan.isEmpty()) {
        QFile file(folder.filePath(PLAN_NAME));
        // The file is closed at the end of this block, which writes out what QFile has buffered.
        // pellar-ctl starts after that and finds the whole plan.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(plan) == plan.size());
    }
    UnitSimProcess sim;
    QVERIFY(startHostileUnits(sim, simulator));
    checkRun(folder.path(), runCtlIn(folder.path(), arguments));
}

void TestCtlSettingOutputs::literalAnswers_data()
{
    addColumns();
    const QString wait = QStringLiteral("--wait");
    const QString shortWait = QStringLiteral("0.3");
    const QByteArray summary = readingSummary(1, 0);
    const QStringList apply{"apply", PLAN_NAME, wait, shortWait, "--settle", "0"};

    QTest::newRow("inventory, for people") << QStringList{"inventory", wait, shortWait} << QByteArray()
                                           << "literal-inventory.txt" << QString() << 0 << summary;
    QTest::newRow("inventory, JSON") << QStringList{"inventory", wait, shortWait, "--json"} << QByteArray()
                                     << "literal-inventory.json" << QString() << 0 << summary;
    QTest::newRow("inventory, CSV") << QStringList{"inventory", wait, shortWait, "--csv"} << QByteArray()
                                    << "literal-inventory.csv" << QString() << 0 << summary;
    QTest::newRow("get, for people") << QStringList{"get", LITERAL_ADDRESS} << QByteArray() << "literal-get.txt"
                                     << QString() << 0 << QByteArray();
    QTest::newRow("get, JSON") << QStringList{"get", LITERAL_ADDRESS, "--json"} << QByteArray()
                               << "literal-get.json" << QString() << 0 << QByteArray();
    // The unit takes nothing: its reading back differs.
    QTest::newRow("set, for people") << QStringList{"set", LITERAL_ADDRESS, "--hostname", "new", "--ntp", "off"}
                                     << QByteArray() << "literal-set.txt" << QString() << 4 << QByteArray();
    QTest::newRow("set, JSON") << QStringList{"set", LITERAL_ADDRESS, "--json", "--hostname", "new", "--ntp", "off"}
                               << QByteArray() << "literal-set.json" << QString() << 4 << QByteArray();
    QTest::newRow("apply, for people, with its results file")
        << apply + QStringList{"--results", RESULTS_NAME} << LITERAL_PLAN << "literal-apply.txt"
        << "literal-apply-results.csv" << 4 << QByteArray();
    QTest::newRow("apply, JSON") << apply + QStringList{"--json"} << LITERAL_PLAN << "literal-apply.json"
                                 << QString() << 4 << QByteArray();
}

void TestCtlSettingOutputs::literalAnswers()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, plan);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    if (!plan.isEmpty()) {
        QFile file(folder.filePath(PLAN_NAME));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(plan) == plan.size());
    }
    const LiteralUnit unit;
    checkRun(folder.path(), runCtlIn(folder.path(), arguments));
}

void TestCtlSettingOutputs::watchedAnswers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("golden");

    QTest::newRow("for people") << QStringList{"watch"} << "literal-watch.txt";
    QTest::newRow("JSON") << QStringList{"watch", "--json"} << "literal-watch.json";
}

// What the fixed unit answers, as watch shows each message that arrives.
void TestCtlSettingOutputs::watchedAnswers()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, golden);
    QProcess watch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    watch.setProcessEnvironment(environment);
    watch.start(ctlPath(), arguments);
    QVERIFY(watch.waitForStarted());
    // UDP keeps nothing for a port that nobody has bound: answers sent before watch listens would
    // be lost, and the count below never reached.
    QTRY_VERIFY(listenPortBound(watch.processId()));
    // Bound to the unit's own address and port, since watch shows each message's sender and
    // masked() leaves that as it is.
    const UdpPeer unit(LITERAL_ADDRESS, UNIT_PORT);
    for (const auto &[code, answer] : LITERAL_ANSWERS)
        unit.sendTo("127.0.0.1", LISTEN_PORT, hexBytes(answer));
    QByteArray output;
    // The macro evaluates this again until nine line breaks have come, one for each answer. Each
    // evaluation appends what arrived since the last, and a read with nothing new appends nothing,
    // so the repetition counts no line twice.
    QTRY_COMPARE((output += watch.readAllStandardOutput()).count('\n'), qsizetype(LITERAL_ANSWERS.size()));
    ::kill(pid_t(watch.processId()), SIGINT);
    QVERIFY(watch.waitForFinished(CTL_WAIT_MS));
    QCOMPARE(watch.exitCode(), 0);
    output += watch.readAllStandardOutput();
    const QString difference = goldenDifference(golden, masked(output));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_GUILESS_MAIN(TestCtlSettingOutputs)
#include "tst_ctlsettingoutputs.moc"
