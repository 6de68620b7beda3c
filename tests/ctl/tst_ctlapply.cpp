// pellar-ctl apply against simulated units in the private network: the
// messages each unit is sent, one unit after another, read back by MAC; what
// is refused before anything is sent and after the inventory; units that
// ignore their settings or take another's; a plan that went through a
// spreadsheet, and an inventory applied as a plan sending the names it read.

#include "CtlPrograms.h"
#include "CtlRun.h"
#include "PlanRuleCases.h"
#include "SimUnits.h"
#include "SocketTrace.h"
#include "UnitSimProcess.h"

#include "core/plan/CsvRecords.h"
#include "core/plan/PlanFileText.h"
#include "core/settings/SettingMessages.h"
#include "core/text/SpreadsheetCell.h"

#include <QTemporaryDir>
#include <QTest>


namespace {

// Runs the real apply command as a process against simulated units and judges each run by its exit
// code, its results file and the datagrams the simulator took in. A PlanFile holds the plan and
// the results in a temporary directory, runApply starts the simulator, runs the command, stops the
// simulator and then takes its traffic. Settings are told from queries by isSetting, so a test can
// count what was sent or compare it byte for byte with what core's own encoder makes. Tests that
// need two runs against the same units start the simulator themselves, because runApply gives each
// call a fresh one.
const QString DISCOVERY_HEX = QStringLiteral("7B C8 7D");
const QString BROADCAST = QStringLiteral("255.255.255.255");
// Sent in full to a unit even when its row changes one value: a row with a host name alone still
// costs seven messages. The counts below are therefore multiples of this.
constexpr int SETTING_MESSAGES = 7;
// The pause after each setting message, as the simulator's millisecond
// clock can show it.
constexpr int SETTING_GAP_LOWER_BOUND_MS = 90;

QString macOf(int unit)
{
    return QStringLiteral("02-00-7F-00-00-%1").arg(unit + 1, 2, 16, QLatin1Char('0')).toUpper();
}

// Formats the messages as the simulator reports datagrams, in upper-case pairs joined by blanks,
// so the two compare as text. The bytes come from core::settingMessages, hence a comparison shows
// that the program sends what the encoder gives, in that order, not that the encoder itself is
// right.
QStringList settingHexes(const core::UnitSettings &settings)
{
    QStringList hexes;
    for (const core::SettingMessage &message : core::settingMessages(settings)) {
        QStringList bytes;
        for (const std::uint8_t byte : message.bytes)
            bytes << QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0')).toUpper();
        hexes << bytes.join(u' ');
    }
    return hexes;
}

// The discovery goes to the broadcast address as well and has to be left out by its bytes.
// Whatever else is broadcast counts as a setting, so a new kind of broadcast message would need
// its own exclusion here.
bool isSetting(const Received &datagram)
{
    return datagram.to == BROADCAST && datagram.hex != DISCOVERY_HEX;
}

qsizetype settingCount(const QList<Received> &traffic)
{
    return std::count_if(traffic.begin(), traffic.end(), isSetting);
}

// A plan rule's case as a plan file: a header of the columns its rows give,
// a row each.
QByteArray planFileOf(const PlanRuleCase &rule)
{
    // Columns are collected over all the rows in order of first appearance, because two rows of a
    // rule may give different ones.
    QStringList columns;
    for (const PlanRuleRow &row : rule.rows)
        for (const auto &[column, value] : row.values)
            if (!columns.contains(column))
                columns << column;
    QByteArray file = "mac," + columns.join(u',').toLatin1() + "\n";
    for (const PlanRuleRow &row : rule.rows) {
        // Starts with an empty cell for each column, so a column this row does not give stays
        // empty rather than moving its neighbours. With columns hostname and ip, a row that gives
        // only an ip becomes "mac,,ip".
        QStringList cells(columns.size());
        for (const auto &[column, value] : row.values)
            cells[columns.indexOf(column)] = value;
        // Cells are joined without quoting, so a rule's values must hold no comma, quote or line
        // break, and nothing beyond Latin-1.
        file += macOf(row.unit).toLatin1() + "," + cells.join(u',').toLatin1() + "\n";
    }
    return file;
}

// Owns the temporary directory that holds both the plan and the results, which goes when the
// object does. It must therefore outlive the runs that read or write there and the call to
// results().
class PlanFile
{
public:
    explicit PlanFile(const QByteArray &bytes) { write(bytes); }
    // Replaces the whole content, so one object can serve several runs with different plans. The
    // file is closed on return, before any program reads it. QVERIFY needs a void function and
    // returns from this one alone: after a failure here the calling test is marked failed but goes
    // on.
    void write(const QByteArray &bytes)
    {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write(bytes) == bytes.size());
    }
    // The file name is part of what is tested: the expected problems begin with "plan.csv:" and a
    // line number.
    QString path() const { return m_dir.filePath("plan.csv"); }
    QString resultsPath() const { return m_dir.filePath("results.csv"); }
    // The results file's result column, row by row.
    QStringList results() const
    {
        QFile file(resultsPath());
        // A marker row instead of an empty list, so that a comparison prints that the command
        // wrote no file.
        if (!file.open(QIODevice::ReadOnly))
            return {"(no results file)"};
        const QString text = core::planFileText(file.readAll()).text;
        core::CsvRecords records(text);
        // The separator is found from the text and set before the first record is read, since the
        // header is split by it too.
        records.setSeparator(core::csvSeparatorOf(text));
        records.next(); // the header
        QStringList cells;
        // The result is the last cell of a record, whatever columns the plan has. The loop ends
        // when next() gives no record.
        while (const auto record = records.next())
            cells << record->cells.last();
        return cells;
    }

private:
    QTemporaryDir m_dir;
};

// Runs apply against a simulator started with simArguments; its traffic.
struct ApplyRun {
    // Stays as default-constructed, like the traffic, when the simulator did not start. Tests
    // check the exit code and what was said before they look at the traffic.
    CtlResult ctl;
    QList<Received> traffic;
};

// The extra options go last on the command line. Both waits that matter for speed can be
// shortened: --wait is 0.3 seconds here in place of the default second, and --settle is left to
// the caller.
ApplyRun runApply(const QStringList &simArguments, const PlanFile &plan, const QStringList &extra = {})
{
    ApplyRun run;
    UnitSimProcess sim;
    if (!sim.start(simArguments))
        return run;
    run.ctl = runCtl(QStringList{"apply", plan.path(), "--wait", "0.3", "--results", plan.resultsPath()} + extra);
    sim.stop();
    // Taken after the simulator has stopped, so it covers the whole run, the read-back included.
    run.traffic = sim.received();
    return run;
}

} // namespace

// Each test starts its own simulator and writes its own plan, so no state passes from one to the
// next and they can run alone or in any order. A slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once per row.
class TestCtlApply final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void setsUnitAfterUnitAndReadsBackByMac();
    void dryRunSendsNothing();
    void changesLineEscapesWhatUnitsHold();
    void refusesPlanBeforeSending_data();
    void refusesPlanBeforeSending();
    void refusesRowsAfterInventory_data(); // and a chain that is not refused
    void refusesRowsAfterInventory();
    void unitThatIgnoresSettingsDiffers();
    void stopsWhenUnitsTakeAnothersSettings();
    void unitChangedUnaskedIsCollateral_data();
    void unitChangedUnaskedIsCollateral();
    void inventoryRoundTripsThroughSpreadsheet();
    void inventoryAppliedSendsTheNamesItRead();
};

void TestCtlApply::initTestCase()
{
    // When a check fails in initTestCase, QTest runs none of the other tests, so a missing program
    // is reported once.
    verifyCtlAndSimulatorBuilt();
}

void TestCtlApply::setsUnitAfterUnitAndReadsBackByMac()
{
    PlanFile plan("mac,hostname,ip\n" + macOf(1).toLatin1() + ",cam-a,127.0.0.12\n" + macOf(2).toLatin1() + ",cam-b,\n"
                  + macOf(3).toLatin1() + ",,127.0.0.14\n");
    UnitSimProcess sim;
    // Units 1 and 3 are the ones given new addresses. A unit named by --moving answers at its new
    // address afterwards; another takes the settings but stays where it was.
    QVERIFY(sim.start({"--units", "3", "--moving", "1", "--moving", "3"}));
    const QStringList apply{"apply", plan.path(), "--wait", "0.3", "--results", plan.resultsPath()};

    // Only this first run is traced, as the second has no setting to send. Both run against the
    // same simulator, which keeps what the first one set.
    const TracedCtl traced = runCtlTraced(apply);
    const CtlResult &first = traced.ctl;
    // Read before the second run, which writes its results to the same path.
    const QStringList firstResults = plan.results();
    const CtlResult second = runCtl(apply);
    sim.stop();

    QVERIFY2(first.exitCode == 0, first.said());
    QCOMPARE(firstResults, (QStringList{"applied: read back at 127.0.0.12", "applied: read back at 127.0.0.3",
                                        "applied: read back at 127.0.0.14"}));
    // The same plan again: every unit holds it, nothing is sent.
    QVERIFY2(second.exitCode == 0, second.said());
    QCOMPARE(plan.results(), (QStringList{"unchanged", "unchanged", "unchanged"}));
    const QList<Received> traffic = sim.received();
    // The traffic spans both runs, so 21 messages in all also proves that the second run sent
    // none.
    QCOMPARE(settingCount(traffic), 3 * SETTING_MESSAGES);
    // Each of them from a socket opened for it.
    const std::vector<TracedSend> tracedSent = tracedSettings(traced);
    QCOMPARE(tracedSent.size(), std::size_t(3 * SETTING_MESSAGES));
    for (std::size_t i = 0; i < tracedSent.size(); ++i)
        QVERIFY2(tracedSent[i].fromNewSocket, qPrintable(QStringLiteral("setting message %1").arg(i + 1)));

    // What each unit should be sent: the values it started with, overlaid with those of its row.
    // Index 0 is unit 1.
    std::array<core::UnitSettings, 3> sent{startSettings(1), startSettings(2), startSettings(3)};
    sent[0].hostName = "cam-a";
    sent[0].ip = {127, 0, 0, 12};
    sent[1].hostName = "cam-b";
    sent[2].ip = {127, 0, 0, 14};
    // Per unit: read again (its eight queries right before), the seven
    // messages in order, each followed by its pause, the last one too before
    // the read-back's first query; then the next unit.
    qsizetype at = 0;
    // The index at stands just past the previous unit's messages, and each round looks for the
    // next setting from there. Queries between two units are skipped by the search and checked by
    // counting back from its result.
    for (int unit = 1; unit <= 3; ++unit) {
        const qsizetype begin = std::find_if(traffic.begin() + at, traffic.end(), isSetting) - traffic.begin();
        // Guards the indexing below. When no further setting is found, begin equals the size of
        // the traffic and the second condition fails.
        QVERIFY2(begin >= 8 && begin + SETTING_MESSAGES <= traffic.size(), qPrintable(QString("unit %1").arg(unit)));
        for (qsizetype query = begin - 8; query < begin; ++query)
            QCOMPARE(traffic[query].to, QStringLiteral("UNIT-%1").arg(unit));
        QStringList hexes;
        for (qsizetype i = begin; i < begin + SETTING_MESSAGES; ++i) {
            hexes << traffic[i].hex;
            // For the seventh message the next datagram is the read-back's first query, so the
            // pause after the last one is measured too. value() gives a default datagram past the
            // end, where an index would read out of range.
            const int gap = traffic[i].at.msecsTo(traffic.value(i + 1).at);
            QVERIFY2(gap >= SETTING_GAP_LOWER_BOUND_MS,
                     qPrintable(QStringLiteral("unit %1, after message %2: %3 ms").arg(unit).arg(i - begin + 1).arg(gap)));
        }
        // Compares the seven messages at once, so a wrong byte, a missing message and a changed
        // order all show here.
        QCOMPARE(hexes, settingHexes(sent[unit - 1]));
        at = begin + SETTING_MESSAGES;
        // The read-back: the unit, at its new address.
        QCOMPARE(traffic.value(at).to, QStringLiteral("UNIT-%1").arg(unit));
        QCOMPARE(traffic.value(at).toAddress, core::Ipv4Address(sent[unit - 1].ip).text().c_str());
    }
}

void TestCtlApply::dryRunSendsNothing()
{
    // Unit 2 is called "unit2" already, so its row asks for nothing and the results must tell it
    // from the row that would change something.
    PlanFile plan("mac,hostname\n" + macOf(1).toLatin1() + ",cam-a\n" + macOf(2).toLatin1() + ",unit2\n");

    const ApplyRun run = runApply({"--units", "2"}, plan, {"--dry-run"});

    QVERIFY2(run.ctl.exitCode == 0, run.ctl.said());
    QVERIFY2(run.ctl.output.contains("would-apply\n    hostname \"unit1\" -> \"cam-a\""), run.ctl.said());
    QCOMPARE(plan.results(), (QStringList{"would-apply: hostname \"unit1\" -> \"cam-a\"", "unchanged"}));
    // Counts settings alone, because a dry run still has to query the units to know what they
    // hold.
    QCOMPARE(settingCount(run.traffic), 0);
}

// Needs the unit to hold an awkward name first, so the same simulator serves two runs: a real one
// that sets the name, then a dry run of another plan that has to show it as the old value.
void TestCtlApply::changesLineEscapesWhatUnitsHold()
{
    UnitSimProcess sim;
    QVERIFY(sim.start({"--units", "1"}));
    // A name a plan may give: a backslash, and a no-break space at its end.
    PlanFile plan("mac,hostname\n" + macOf(1).toLatin1() + ",a\\b\xC2\xA0\n");
    QVERIFY2(runCtl({"apply", plan.path(), "--wait", "0.3"}).exitCode == 0, "setting up the unit");
    plan.write("mac,hostname\n" + macOf(1).toLatin1() + ",cam\n");

    const CtlResult dryRun = runCtl({"apply", plan.path(), "--wait", "0.3", "--dry-run"});

    QVERIFY2(dryRun.exitCode == 0, dryRun.said());
    QVERIFY2(dryRun.output.contains("would-apply\n    hostname \"a\\x5cb\\u00a0\" -> \"cam\"\n"), dryRun.said());
}

void TestCtlApply::refusesPlanBeforeSending_data()
{
    QTest::addColumn<QByteArray>("plan");
    QTest::addColumn<QByteArray>("problem");

    const QByteArray mac1 = macOf(1).toLatin1();
    QTest::newRow("a MAC twice") << "mac,hostname\n" + mac1 + ",a\n" + mac1 + ",b\n"
                                 << "plan.csv:3: the MAC " + mac1 + " has a row already, on line 2";
    // Only the place is checked, not the wording. The line is 2 for a bad value in the first row,
    // and 1 for a column the header misspells.
    QTest::newRow("a value set refuses") << "mac,dhcp\n" + mac1 + ",maybe\n" << QByteArray("plan.csv:2: ");
    QTest::newRow("a mistyped column") << "mac,hostnmae\n" + mac1 + ",a\n" << QByteArray("plan.csv:1: ");
    // Invisible on a terminal, they would make the MAC refused look valid.
    QTest::newRow("a MAC with a byte-order mark")
        << "mac,hostname\n" + mac1 + "\xEF\xBB\xBF,a\n"
        << "plan.csv:2: the MAC \"" + mac1 + "\\ufeff\" is not six hexadecimal pairs joined by - or :";
    // The literal is split after \xA0 because a hexadecimal escape takes in each digit that
    // follows, and the 7F of the MAC would be read as part of it.
    QTest::newRow("a MAC with a no-break space")
        << QByteArray("mac,hostname\n02-00\xC2\xA0" "7F-00-00-02,a\n")
        << QByteArray("plan.csv:2: the MAC \"02-00\\u00a07F-00-00-02\" is not six hexadecimal pairs joined by - or :");
    // The rules the units window's preview holds too; a file's first line
    // is its header.
    for (const PlanRuleCase &rule : planRuleCases())
        QTest::newRow(qPrintable(rule.name))
            << planFileOf(rule)
            << QStringLiteral("plan.csv:%1: %2")
                   .arg(rule.brokenRow + 2)
                   .arg(rule.problemWith(QStringLiteral("on line %1").arg(rule.earlierRow + 2)))
                   .toUtf8();
}

// The plan is checked on its own before the network is touched. Two units are running that could
// have answered, so the empty traffic comes from the refusal. The exit code is 2 here, and 3 when
// rows are refused after the inventory.
void TestCtlApply::refusesPlanBeforeSending()
{
    QFETCH(QByteArray, plan);
    QFETCH(QByteArray, problem);
    PlanFile file(plan);

    const ApplyRun run = runApply({"--units", "2"}, file);

    QVERIFY2(run.ctl.exitCode == 2, run.ctl.said());
    QVERIFY2(run.ctl.errors.contains(problem), run.ctl.said());
    QVERIFY2(run.ctl.errors.contains("nothing was sent"), run.ctl.said());
    QVERIFY2(run.traffic.isEmpty(), qPrintable(run.traffic.value(0).hex)); // not even a discovery
}

// These plans are sound by themselves and fail on what the inventory finds. A refused row does not
// hold up the others: the settings column counts seven messages for each row applied, and results
// are given in the order of the plan.
void TestCtlApply::refusesRowsAfterInventory_data()
{
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<QByteArray>("plan");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<int>("settings"); // setting messages sent in all
    QTest::addColumn<int>("exitCode");

    const auto mac = [](int unit) { return macOf(unit).toLatin1(); };
    // Unit 3 is put at unit 1's address. The MAC read there is unit 1's, so that row is refused,
    // while unit 3's own MAC is read nowhere and its row is not found. Unit 2 alone gets its seven
    // messages.
    QTest::newRow("a shared address refused, the other row applied")
        << QStringList{"--units", "3", "--at", "3:127.0.0.2"}
        << "mac,hostname\n" + mac(1) + ",a\n" + mac(2) + ",b\n" + mac(3) + ",c\n"
        << QStringList{"refused: 2 units answer at 127.0.0.2; a setting would reach one of them, not necessarily the "
                       "one read, or all: power all but one off, or set them one at a time",
                       "applied: read back at 127.0.0.3",
                       "not-found: 2 units answer at 127.0.0.2: it may be one whose MAC could not be read there"}
        << SETTING_MESSAGES << 3;
    // One query of unit 2 goes unanswered. A unit is sent its whole set of values, the unchanged
    // ones as they were read, so a value that was not read could not be sent back.
    QTest::newRow("a unit read in part")
        << QStringList{"--units", "2", "--unanswered", "2:ntp-server"}
        << "mac,hostname\n" + mac(1) + ",a\n" + mac(2) + ",b\n"
        << QStringList{"applied: read back at 127.0.0.2",
                       "refused: ntp_server did not answer: nothing is sent to a unit read in part"}
        << SETTING_MESSAGES << 3;
    QTest::newRow("an address held by a unit the plan leaves")
        << QStringList{"--units", "2"} << "mac,ip\n" + mac(1) + ",127.0.0.3\n"
        << QStringList{"refused: ip 127.0.0.3 is held by 02-00-7F-00-00-03 (\"UNIT-2\"), which the plan does not "
                       "move away"}
        << 0 << 3;
    // Each unit wants the address the other holds. Whichever went first would land on an address
    // still in use, so both rows are refused and no setting is sent.
    QTest::newRow("a swap refused")
        << QStringList{"--units", "2", "--moving", "1", "--moving", "2"}
        << "mac,ip\n" + mac(1) + ",127.0.0.3\n" + mac(2) + ",127.0.0.2\n"
        << QStringList{"refused: ip 127.0.0.3 is held by 02-00-7F-00-00-03 (\"UNIT-2\"), which is to take an "
                       "address held in turn (a swap): move one unit to a free address first",
                       "refused: ip 127.0.0.2 is held by 02-00-7F-00-00-02 (\"UNIT-1\"), which is to take an "
                       "address held in turn (a swap): move one unit to a free address first"}
        << 0 << 3;
    QTest::newRow("a chain ordered: the holder moves first")
        << QStringList{"--units", "2", "--moving", "1", "--moving", "2"}
        << "mac,ip\n" + mac(1) + ",127.0.0.3\n" + mac(2) + ",127.0.0.9\n"
        << QStringList{"applied: read back at 127.0.0.3", "applied: read back at 127.0.0.9"} << 2 * SETTING_MESSAGES
        << 0;
    QTest::newRow("a MAC not found") << QStringList{"--units", "1"}
                                     << "mac,hostname\n" + mac(1) + ",a\n02-00-00-00-00-99,b\n"
                                     << QStringList{"applied: read back at 127.0.0.2", "not-found"} << SETTING_MESSAGES
                                     << 3;
}

void TestCtlApply::refusesRowsAfterInventory()
{
    QFETCH(QStringList, simulator);
    QFETCH(QByteArray, plan);
    QFETCH(QStringList, results);
    QFETCH(int, settings);
    QFETCH(int, exitCode);
    PlanFile file(plan);

    const ApplyRun run = runApply(simulator, file);

    QVERIFY2(run.ctl.exitCode == exitCode, run.ctl.said());
    QCOMPARE(file.results(), results);
    QCOMPARE(settingCount(run.traffic), settings);
    // The results cannot show in which order units were sent to, so the chain row checks the
    // announced order as well. The row is known by the start of its name: renamed, it would pass
    // without this check.
    if (QByteArray(QTest::currentDataTag()).startsWith("a chain")) {
        QVERIFY2(run.ctl.output.contains("sending to, in this order: 02-00-7F-00-00-03 (ip 127.0.0.3 -> 127.0.0.9), "
                                         "then 02-00-7F-00-00-02 (ip 127.0.0.2 -> 127.0.0.3)"),
                 run.ctl.said());
    }
}

// A unit that keeps its old name gives "differs" and exit code 4, but it harms no other unit, so
// the run goes on and unit 2 is still applied. The settle time is cut from its default of 3
// seconds, as unit 1 will not come round however long it is given.
void TestCtlApply::unitThatIgnoresSettingsDiffers()
{
    PlanFile plan("mac,hostname\n" + macOf(1).toLatin1() + ",a\n" + macOf(2).toLatin1() + ",b\n");

    const ApplyRun run = runApply({"--units", "2", "--ignore-settings", "1"}, plan, {"--settle", "0.2"});

    QVERIFY2(run.ctl.exitCode == 4, run.ctl.said());
    QCOMPARE(plan.results(),
             (QStringList{"differs: hostname sent \"a\", reads \"unit1\"", "applied: read back at 127.0.0.3"}));
}

void TestCtlApply::stopsWhenUnitsTakeAnothersSettings()
{
    PlanFile plan("mac,hostname\n" + macOf(1).toLatin1() + ",a\n" + macOf(2).toLatin1() + ",b\n" + macOf(3).toLatin1()
                  + ",c\n");

    // Every unit this host ever queried takes every broadcast setting: the
    // inventory queried all three.
    const ApplyRun run = runApply({"--units", "3", "--broadcast-settings", "every"}, plan);

    QVERIFY2(run.ctl.exitCode == 4, run.ctl.said());
    QCOMPARE(plan.results(),
             (QStringList{"applied: read back at 127.0.0.2",
                          "collateral: hostname \"unit2\" -> \"a\", ip 127.0.0.3 -> 127.0.0.2; likely the settings "
                          "sent to "
                              + macOf(1),
                          "collateral: hostname \"unit3\" -> \"a\", ip 127.0.0.4 -> 127.0.0.2; likely the settings "
                          "sent to "
                              + macOf(1)}));
    // The text runs on into the next line to show that both units are reported, one after the
    // other. The interface name lo is Linux's loopback.
    QVERIFY2(run.ctl.output.contains("changed unasked: 02-00-7F-00-00-03 (read at 127.0.0.3 on lo): hostname "
                                     "\"unit2\" -> \"a\", ip 127.0.0.3 -> 127.0.0.2; likely the settings sent to "
                                     "02-00-7F-00-00-02\nchanged unasked: 02-00-7F-00-00-04"),
             run.ctl.said());
    QCOMPARE(settingCount(run.traffic), SETTING_MESSAGES); // the first unit's alone
}

void TestCtlApply::unitChangedUnaskedIsCollateral_data()
{
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<QByteArray>("plan");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<QByteArrayList>("said"); // in the output, each

    // The first unit's settings reach every unit the inventory queried.
    const QStringList takesAll{"--units", "2", "--broadcast-settings", "every"};
    // Unit 2 has no row here, so the results file cannot mention it. What happened to it can show
    // in the output alone.
    const QByteArray firstOnly = "mac,hostname\n" + macOf(1).toLatin1() + ",a\n";
    const QByteArray changedText = "changed unasked: 02-00-7F-00-00-03 (read at 127.0.0.3 on lo): hostname \"unit2\" -> "
                                   "\"a\", ip 127.0.0.3 -> 127.0.0.2; likely the settings sent to 02-00-7F-00-00-02\n";
    QTest::newRow("outside the plan, where it stays")
        << takesAll << firstOnly << QStringList() << 4 << QStringList{"applied: read back at 127.0.0.2"}
        << QByteArrayList{changedText + "apply stopped: settings sent to one unit reached another\n"
                                        "02-00-7F-00-00-03 now answers at 127.0.0.3\n1 row: 1 applied\n"};
    // The same run as the row above, told as JSON. It is matched as text, so the order of the
    // members and the escaped quotes count.
    QTest::newRow("outside the plan, as JSON")
        << takesAll << firstOnly << QStringList{"--json"} << 4 << QStringList{"applied: read back at 127.0.0.2"}
        << QByteArrayList{"\"collateral\":[{\"mac\":\"02-00-7F-00-00-03\",\"address\":\"127.0.0.3\","
                          "\"interface\":\"lo\",\"change\":\"hostname \\\"unit2\\\" -> \\\"a\\\", ip 127.0.0.3 -> "
                          "127.0.0.2\",\"cause\":\"02-00-7F-00-00-02\",\"answers_at\":[{\"address\":\"127.0.0.3\","
                          "\"interface\":\"lo\",\"units\":1,\"beside\":[]}],\"may_be_at\":[]}],\"exit_code\":4}"};
    // Unit 2 moves to the address unit 1 is given, and unit 1 stays: its
    // read-back hears unit 2, and unit 2 is gone from its address before its
    // own row. It changed unasked, not on its own: collateral, not moved.
    const QString first = QStringLiteral("02-00-7F-00-00-0B"), second = QStringLiteral("02-00-7F-00-00-0C");
    QTest::newRow("in the plan, moved by the first unit's settings")
        << QStringList{"--units", "2", "--first-address", "127.0.0.11", "--broadcast-settings", "every", "--moving", "2"}
        << "mac,hostname,ip\n" + first.toLatin1() + ",a,127.0.0.13\n" + second.toLatin1() + ",b,\n"
        << QStringList{"--settle", "0.3"} << 5
        << QStringList{"sent-not-verified: 127.0.0.13 answers as " + second,
                       "collateral: no answer at 127.0.0.12; likely the settings sent to " + first}
        << QByteArrayList{"changed unasked: " + second.toLatin1() + " (read at 127.0.0.12 on lo): no answer at "
                              "127.0.0.12; likely the settings sent to " + first.toLatin1() + "\n",
                          "\n" + second.toLatin1() + " now answers at 127.0.0.13\n2 rows: 1 sent-not-verified, "
                              "1 collateral\n"};
}

void TestCtlApply::unitChangedUnaskedIsCollateral()
{
    QFETCH(QStringList, simulator);
    QFETCH(QByteArray, plan);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QStringList, results);
    QFETCH(QByteArrayList, said);
    PlanFile file(plan);

    const ApplyRun run = runApply(simulator, file, options);

    QVERIFY2(run.ctl.exitCode == exitCode, run.ctl.said());
    QCOMPARE(file.results(), results);
    for (const QByteArray &text : said)
        QVERIFY2(run.ctl.output.contains(text), run.ctl.said());
    // Holds for the row with two plan rows too: its second unit is found changed before its turn,
    // and nothing is sent to it.
    QCOMPARE(settingCount(run.traffic), SETTING_MESSAGES); // the first unit's alone
}

// Passes an inventory through the changes a spreadsheet makes and applies it as a plan. Each row
// must come out unchanged, so any slip in decoding, separator, quoting or the apostrophe guard
// would show as a change or a refusal.
void TestCtlApply::inventoryRoundTripsThroughSpreadsheet()
{
    UnitSimProcess sim;
    QVERIFY(sim.start({"--units", "3", "--names", "Caf\u00e9,=1+1,UNIT-3"}));
    // A host name a spreadsheet would take for a formula.
    PlanFile plan("mac,hostname\n" + macOf(1).toLatin1() + ",-cam\n");
    QVERIFY2(runCtl({"apply", plan.path(), "--wait", "0.3"}).exitCode == 0, "setting up the unit");
    const CtlResult inventory = runCtl({"inventory", "--wait", "0.3", "--csv"});
    // The inventory puts an apostrophe before a name that begins with a minus sign, so that a
    // spreadsheet takes it as text. The commas on both sides make sure the cell holds nothing
    // more.
    QVERIFY2(inventory.exitCode == 0 && inventory.output.contains(",'-cam,"), inventory.said());

    // As a spreadsheet saves it: semicolons, Windows-1252 with a quoted
    // cell, CRLF, and a byte-order mark in a second copy.
    QString text = QString::fromUtf8(inventory.output);
    // The order matters: the second replacement looks for the semicolons the first one puts in.
    // Exchanging commas blindly is right only while no cell contains one.
    text.replace(u',', u';').replace(QStringLiteral(";'-cam;"), QStringLiteral(";\"'-cam\";"));
    // Characters below U+0100 become one byte each, so the é of the first unit's name is the lone
    // byte E9. That is not valid UTF-8 before a separator, and the reader must see that the file
    // is in another encoding.
    QByteArray windows1252;
    for (const QChar c : text)
        windows1252 += char(c.unicode() < 0x100 ? c.unicode() : '?');
    for (const QByteArray &bytes : {windows1252, QByteArray("\xEF\xBB\xBF") + text.toUtf8()}) {
        plan.write(bytes);
        const CtlResult result = runCtl({"apply", plan.path(), "--wait", "0.3", "--results", plan.resultsPath()});
        QVERIFY2(result.exitCode == 0, result.said());
        QCOMPARE(plan.results(), (QStringList{"unchanged", "unchanged", "unchanged"}));
    }
    sim.stop();
    QCOMPARE(settingCount(sim.received()), SETTING_MESSAGES); // the setting up alone
}

// Uses two simulators in turn. The first is given the names and inventoried; the second starts
// afresh with its usual names, so applying that inventory has to send the names, and the messages
// show their exact bytes.
void TestCtlApply::inventoryAppliedSendsTheNamesItRead()
{
    // Latin-1 host names a spreadsheet would look past to a formula, or whose
    // apostrophe it would take for a guard.
    const std::array<core::Text8, 3> names{"\xA0=1+1", "\xAD-cam", "'@x\xA0"};
    QByteArray setUp = "mac,hostname\n";
    // The names are Latin-1 bytes. They are widened to text, made into a CSV field by core's own
    // csvField and written as UTF-8.
    for (int unit = 1; unit <= 3; ++unit)
        setUp += macOf(unit).toLatin1() + ','
                 + core::csvField(QString::fromLatin1(names[unit - 1].data(), qsizetype(names[unit - 1].size())))
                       .toUtf8()
                 + '\n';
    PlanFile plan(setUp);
    // Declared outside the block because it is needed after the first simulator is gone. The block
    // ends that simulator's life before runApply starts another with the same addresses.
    CtlResult inventory;
    {
        UnitSimProcess sim;
        QVERIFY(sim.start({"--units", "3"}));
        const CtlResult named = runCtl({"apply", plan.path(), "--wait", "0.3"});
        QVERIFY2(named.exitCode == 0, named.said());
        inventory = runCtl({"inventory", "--wait", "0.3", "--csv"});
    }
    QVERIFY2(inventory.exitCode == 0, inventory.said());
    // The names as they are, each guarded once.
    for (const QByteArray cell : {",'\xC2\xA0=1+1,", ",'\xC2\xAD-cam,", ",''@x\xC2\xA0,"})
        QVERIFY2(inventory.output.contains(cell), inventory.said());

    // Applied to units that hold other names, the inventory sends the names
    // it read, byte for byte.
    plan.write(inventory.output);
    const ApplyRun run = runApply({"--units", "3"}, plan);
    QVERIFY2(run.ctl.exitCode == 0, run.ctl.said());
    QStringList sent;
    for (const Received &datagram : run.traffic)
        if (isSetting(datagram))
            sent << datagram.hex;
    QStringList expected;
    // The other values match startSettings because both simulators begin with the same ones. A
    // guard left on a name, or a no-break space trimmed off, would change the bytes of a message.
    for (int unit = 1; unit <= 3; ++unit) {
        core::UnitSettings settings = startSettings(unit);
        settings.hostName = names[unit - 1];
        expected << settingHexes(settings);
    }
    QCOMPARE(sent, expected);
}

// Starts the tests with a QCoreApplication, so no display is needed. The .moc file is included
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCtlApply)
#include "tst_ctlapply.moc"
