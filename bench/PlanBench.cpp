/*
 * Builds both plans and their units once, then in each round times one planning call per plan and
 * checks its result after the clock has stopped. A wrong decision throws, so figures come back
 * only when every round planned as expected.
 */
#include "PlanBench.h"

#include "PlanFixtures.h"

#include "core/apply/ApplyPlanning.h"

#include <chrono>
#include <stdexcept>

namespace bench {
namespace {

using Clock = std::chrono::steady_clock;

template<typename Planning> double timed(Planning plan)
{
    const auto start = Clock::now();
    plan();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each unit waits for the one after it: the last is sent to first.
void checkChain(const core::ApplyPlan &plan, std::size_t moves)
{
    // The size is tested first, so the loop cannot read past the end of a shorter order. With 3
    // moves, the order must be 2, 1, 0.
    bool ordered = plan.order.size() == moves;
    for (std::size_t i = 0; ordered && i < moves; ++i)
        ordered = plan.order[i] == moves - 1 - i;
    if (!ordered)
        throw std::runtime_error("the chain of moves was not planned last unit first");
}

void checkCascade(const core::ApplyPlan &plan, std::size_t moves)
{
    std::size_t refused = 0;
    for (const core::PlannedUnit &planned : plan.rows)
        refused += planned.result.outcome == core::RowOutcome::Refused ? 1 : 0;
    if (!plan.order.empty() || refused != moves)
        throw std::runtime_error("the chain whose end is held was not refused whole");
}

} // namespace

PlanFigures measurePlanning(std::size_t moves, std::size_t refusals, int rounds)
{
    const std::vector<core::FleetUnit> chainUnits = planUnits(moves);
    const std::vector<core::PlanRow> chain = chainOfMoves(moves);
    // One unit more than the rows: the one that holds the chain's end.
    const std::vector<core::FleetUnit> cascadeUnits = planUnits(refusals + 1);
    const std::vector<core::PlanRow> cascade = cascadeOfRefusals(refusals);

    PlanFigures figures;
    for (int round = 0; round < rounds; ++round) {
        // Declared outside the timed lambda, which assigns it by reference: the check can read it
        // afterwards, and its destruction is not timed.
        core::ApplyPlan ordered;
        figures.movesSecondsEach.push_back(timed([&] { ordered = core::planApplication(chain, chainUnits); }));
        checkChain(ordered, moves);
        core::ApplyPlan refused;
        figures.refusalsSecondsEach.push_back(timed([&] { refused = core::planApplication(cascade, cascadeUnits); }));
        // Passes only if nothing is left to send and the refused rows number exactly `refusals`.
        checkCascade(refused, refusals);
    }
    return figures;
}

} // namespace bench
