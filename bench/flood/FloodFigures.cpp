/*
 * Turns the raw counts of one flood run into derived figures and two verdicts, and prints them
 * all. The print overloads choose the format by the value's type, so print() casts where a type
 * would not select one by itself. Memory is judged by growth over the baseline, clicks by the
 * single slowest one.
 */
#include "FloodFigures.h"

#include <algorithm>
#include <cstdio>

namespace flood {
namespace {

constexpr double CLICK_LIMIT_MS = 200;
// What a flood of any length may add to the program: the event log full
// (about 128 MiB of rows), the datagram queue's storage, the unit list full
// and the allocator's slack, with room to spare.
constexpr std::size_t GROWTH_BUDGET = 300 * 1024 * 1024;

void line(const char *name, std::size_t value)
{
    std::printf("%s: %zu\n", name, value);
}

void line(const char *name, double value)
{
    std::printf("%s: %.1f\n", name, value);
}

// A count that could not be read prints as "unknown", which keeps it apart from a real 0.
void line(const char *name, std::optional<std::uint64_t> value)
{
    if (value)
        std::printf("%s: %llu\n", name, static_cast<unsigned long long>(*value));
    else
        std::printf("%s: unknown\n", name);
}

void line(const char *name, bool value)
{
    std::printf("%s: %s\n", name, value ? "yes" : "no");
}

// Takes a copy, since sorting reorders it. An even count gives the upper of the two middle values:
// 10, 20, 30, 40 gives 30.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

std::size_t FloodFigures::handled() const
{
    // The subtraction is capped because the counts are unsigned: 100 received with 90 dropped and
    // 20 held gives 0, not a huge wrapped number.
    return udp.inDatagrams - std::min(udp.inDatagrams, endpointDropped + stillHeld);
}

double FloodFigures::worstClickMs() const
{
    return clickMs.empty() ? 0 : *std::max_element(clickMs.begin(), clickMs.end());
}

bool FloodFigures::responsive() const
{
    // A run without clicks proves nothing and counts as not responsive.
    return !clickMs.empty() && worstClickMs() <= CLICK_LIMIT_MS;
}

std::size_t FloodFigures::memoryBudget() const
{
    return baselineBytes + GROWTH_BUDGET;
}

void FloodFigures::print() const
{
    // An int converts equally well to several of the overloads, so without the cast the call would
    // be ambiguous.
    line("flood_seconds", std::size_t(seconds));
    line("dialog_showing", dialogShowing);
    line("senders", std::size_t(senders));
    line("sent", sent.sent());
    line("sent_answers", sent.answers);
    line("sent_garbage", sent.garbage);
    line("sent_8192_bytes", sent.full);
    line("sent_oversized", sent.oversized);
    line("send_refused", sent.refused);
    line("kernel_dropped", udp.rcvbufErrors);
    line("socket_dropped", socketDropped);
    line("received", udp.inDatagrams);
    line("endpoint_dropped", endpointDropped);
    line("handled", handled());
    line("logged", logged);
    line("log_discarded", std::size_t(logDiscarded));
    line("units_listed", unitsListed);
    line("units_unlisted", std::size_t(unitsUnlisted));
    line("clicks_posted", clickMs.size());
    line("click_ms_median", median(clickMs));
    line("click_ms_max", worstClickMs());
    line("memory_baseline_mib", double(baselineBytes) / MIB);
    line("memory_peak_mib", double(peakBytes) / MIB);
    line("memory_budget_mib", double(memoryBudget()) / MIB);
    line("responsive", responsive());
    line("within_budget", withinBudget());
    std::fflush(stdout);
}

} // namespace flood
