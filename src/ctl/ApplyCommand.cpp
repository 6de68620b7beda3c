/*
 * Carries an apply command from the plan operand to the exit code. runApply reads the plan and
 * opens the results file, if one is asked for, before it takes inventory, so a bad plan or path
 * ends the command early. From then on the PlanApplier owns the plan's rows and the inventory, and
 * ApplyRun points into it, so the output functions see outcomes as the applier sets them. A dry
 * run skips apply() but goes through the same report, output and exit code.
 */
#include "ctl/ApplyCommand.h"

#include "core/apply/ApplyPlanning.h"
#include "core/apply/PlanApplier.h"
#include "core/apply/PlanResultsFile.h"
#include "core/files/FileTarget.h"
#include "core/plan/PlanFile.h"
#include "core/session/UnitSession.h"
#include "core/text/TerminalText.h"
#include "ctl/ApplyOutput.h"
#include "ctl/CommandTable.h"
#include "ctl/EventWait.h"
#include "ctl/ExitCodes.h"
#include "ctl/Failure.h"
#include "ctl/InventoryTaking.h"
#include "ctl/SettingsSent.h"
#include "ctl/StandardOutput.h"

#include <QIODevice>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace ctl {
namespace {

// What the rows still waiting end as when the run outlasts its bound.
constexpr std::string_view TIME_LIMIT_REASON = "the run's time limit";

// Pending counts as done, because in a dry run it is the state of a row that would be sent. The
// switch has no default, so compilers that check enumerators can point at an outcome added later.
int exitCodeOf(core::RowOutcome outcome)
{
    using core::RowOutcome;
    switch (outcome) {
    case RowOutcome::NotFound:
    case RowOutcome::Refused:
    case RowOutcome::Moved:
    case RowOutcome::NotSent: return EXIT_NO_ANSWER;
    case RowOutcome::Differs:
    case RowOutcome::Collateral: return EXIT_DIFFERS;
    case RowOutcome::SentNotVerified: return EXIT_SENT_NOT_VERIFIED;
    case RowOutcome::Pending:
    case RowOutcome::Unchanged:
    case RowOutcome::Applied: break;
    }
    return EXIT_DONE;
}

// The highest code any row earned; a unit outside the plan that changed
// unasked earns EXIT_DIFFERS as well.
int exitCodeOf(const ApplyRun &run, const core::ApplyReport &report)
{
    // Codes are compared as numbers, so their values rank the outcomes: renumbering them changes
    // what a run with mixed rows reports.
    int code = report.changedUnasked.empty() ? EXIT_DONE : EXIT_DIFFERS;
    for (const core::PlannedUnit &planned : run.plan->rows)
        code = std::max(code, exitCodeOf(planned.result.outcome));
    return code;
}

// How messages name the plan: a plan piped in has no name of its own.
std::string shownPlanName(const std::string &planFile)
{
    return planFile == STANDARD_INPUT_OPERAND ? std::string("(standard input)") : core::terminalUtf8(planFile);
}

core::PlanFile readPlanOperand(const std::string &planFile)
{
    if (planFile == STANDARD_INPUT_OPERAND)
        return core::readPlanFromStandardInput();
    return core::readPlanFile(QByteArray::fromStdString(planFile));
}

QString resultsPath(const std::string &path)
{
    // The path arrives as bytes from the command line and is decoded with the locale's encoding.
    return QString::fromLocal8Bit(path.c_str());
}

// Looked at before anything is sent: a results file that cannot be written
// must not be found out only after every unit took its settings.
std::unique_ptr<core::FileTarget> openResults(const std::string &path, const core::PlanFile &plan)
{
    std::optional<core::ReadFile> kept;
    // Hands on the plan's identity, where it has one, so that the target can recognise a results
    // path that leads to the plan itself.
    if (plan.identity)
        kept = core::ReadFile{*plan.identity, QStringLiteral("the plan itself")};
    auto target = std::make_unique<core::FileTarget>(resultsPath(path), kept);
    // The target is returned even when it is not open: the complaint is out by then, and the
    // caller tests isOpen to stop.
    if (!target->isOpen())
        complain("cannot write the results to " + core::terminalUtf8(path) + ": "
                 + core::terminalUtf8(target->errorString().toStdString()) + "; nothing was sent");
    return target;
}

bool writeResults(const std::string &path, core::FileTarget &target, const ApplyRun &run)
{
    std::vector<std::string> results;
    results.reserve(run.plan->rows.size());
    for (std::size_t row = 0; row < run.plan->rows.size(); ++row)
        results.push_back(resultCell(run, row));
    const QByteArray csv = core::planResultsCsv(*run.reading, results);
    // A short write counts as a failure, and commit is then not tried.
    if (target.device().write(csv) == csv.size() && target.commit())
        return true;
    complain("could not write the results to " + core::terminalUtf8(path) + ": "
             + core::terminalUtf8(target.errorString().toStdString()));
    return false;
}

// One line on standard error that the next overwrites: only where a person
// watches it.
class ProgressLine
{
public:
    // Decided once. When escapes are not wanted, show() returns early and m_dirty stays false, so
    // clear() writes nothing either.
    ProgressLine()
        : m_shown(standardErrorTakesEscapes())
    {
    }
    // Leaves an empty line for what is printed after the run, also when the run was cut short in
    // the middle of a row.
    ~ProgressLine() { clear(); }
    void show(const std::string &text)
    {
        if (!m_shown)
            return;
        // Returns to the start of the line and erases to its end, so a short text leaves no tail
        // of a longer one. Without a newline, the flush makes sure it appears now.
        std::fprintf(stderr, "\r\x1b[K%s", text.c_str());
        std::fflush(stderr);
        m_dirty = true;
    }
    void clear()
    {
        if (!m_dirty)
            return;
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
        m_dirty = false;
    }

private:
    bool m_shown;
    bool m_dirty = false;
};

void printUndecided(const ApplyRun &run)
{
    // Rows the plan already settled (not found, refused, unchanged) come
    // first; the others as they are sent.
    for (std::size_t row = 0; row < run.plan->rows.size(); ++row)
        if (!run.plan->rows[row].toApply())
            writeStandardOutput(rowLine(run, row));
    // Empty when no row is to be sent, and then nothing is added.
    writeStandardOutput(orderLine(run));
}

void apply(const Invocation &invocation, core::PlanApplier &applier, const ApplyRun &run)
{
    const bool people = invocation.format == OutputFormat::People;
    ProgressLine progress;
    std::size_t begun = 0;
    // The handlers refer to locals of this function, so the applier may send these signals only
    // while it runs. They are connected before start so that the first row is not missed.
    QObject::connect(&applier, &core::PlanApplier::rowStarted, [&](std::size_t row) {
        const core::PlannedUnit &planned = run.plan->rows[row];
        // begun is raised before it is printed: the first of three rows reads "sending 1 of 3".
        progress.show("sending " + std::to_string(++begun) + " of " + std::to_string(run.plan->order.size()) + ": "
                      + core::formatMac(run.reading->rows[planned.planRow].mac));
    });
    QObject::connect(&applier, &core::PlanApplier::rowFinished, [&](std::size_t row) {
        // Cleared first, since on a terminal the row's line would otherwise land behind the
        // progress text.
        progress.clear();
        if (people)
            writeStandardOutput(rowLine(run, row));
    });
    // Waiting ends with the finished signal or at the time bound. In the second case the applier
    // is told to abandon the run, with TIME_LIMIT_REASON as the reason; if start returns false
    // there is no waiting at all.
    EventWait done;
    QObject::connect(&applier, &core::PlanApplier::finished, [&done] { done.finish(); });
    applier.setSettle(invocation.settle);
    applier.setDiscoveryWait(invocation.wait);
    // Nothing else in this process talks to the units. The bound grows with
    // the plan: a fixed one would cut a large plan short.
    if (applier.start() && !done.run(applier.timeBound()))
        applier.abandon(std::string(TIME_LIMIT_REASON));
}

} // namespace

int runApply(const Invocation &invocation, core::UnitSession &session)
{
    const bool people = invocation.format == OutputFormat::People;
    const std::string shownPlan = shownPlanName(invocation.planFile);
    const core::PlanFile planFile = readPlanOperand(invocation.planFile);
    if (!planFile.wasRead()) {
        complain("cannot read the plan " + shownPlan + ": " + core::terminalUtf8(planFile.failure));
        return EXIT_BAD_ARGUMENTS;
    }
    const core::PlanReading &reading = planFile.reading;
    // Warnings go to standard error even when the plan is accepted, which keeps standard output
    // free for the rows or the JSON document.
    std::fputs(planNotesText(shownPlan, reading.warnings, "warning: ").c_str(), stderr);
    if (reading.refused()) {
        std::fputs(planNotesText(shownPlan, reading.problems, "").c_str(), stderr);
        complain("the plan is refused: nothing was sent");
        // A program reading JSON gets a document for a refused plan too, in place of empty output.
        if (!people)
            writeStandardOutput(refusedPlanJson(invocation.planFile, reading));
        return EXIT_BAD_ARGUMENTS;
    }
    // Stays null when no results file is asked for; the end of the function tests it before
    // writing.
    std::unique_ptr<core::FileTarget> results;
    if (invocation.resultsFile) {
        results = openResults(*invocation.resultsFile, planFile);
        if (!results->isOpen())
            return EXIT_BAD_ARGUMENTS;
    }

    const Inventory inventory = takeInventory(session, invocation.wait);
    core::PlanApplier applier(session, core::planApplication(reading.rows, inventory.units), inventory.units);
    // Holds pointers into planFile and applier, both of which must outlive it. The rows are not
    // copied, so the outcomes set during apply() are visible through run.
    ApplyRun run;
    run.planFile = invocation.planFile;
    run.reading = &reading;
    run.plan = &applier.plan();
    run.inventory = &applier.inventory();
    run.collateral = &applier.collateral();
    run.dryRun = invocation.dryRun;

    // Comes before apply() so that the settled rows and the sending order stand above the first
    // row sent.
    if (people)
        printUndecided(run);
    if (invocation.dryRun) {
        // In a real run the rowFinished handler prints these lines; a dry run sends nothing, so
        // they are printed here, in the same order.
        if (people)
            for (const std::size_t row : run.plan->order)
                writeStandardOutput(rowLine(run, row));
    } else {
        apply(invocation, applier, run);
    }
    // Made after apply() has returned, because it sums up the outcomes the rows ended with.
    const core::ApplyReport report = core::applyReport(*run.plan, *run.inventory, *run.collateral,
                                                       applier.stoppedByCollateral());
    const int exitCode = exitCodeOf(run, report);
    if (people)
        writeStandardOutput(collateralText(run, report) + summaryLine(run, report));
    else
        writeStandardOutput(applyJson(run, report, exitCode));
    // Written last, so a failure here still leaves the full report on standard output. The maximum
    // keeps a write failure from lowering a code the rows had already earned.
    if (results && !writeResults(*invocation.resultsFile, *results, run))
        return exitAfterWriteFailure(exitCode, std::max(exitCode, EXIT_OUTPUT_FAILURE));
    return exitCode;
}

} // namespace ctl
