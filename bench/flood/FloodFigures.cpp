#include "FloodFigures.h"

#include "core/net/ListeningEndpoint.h"

#include <algorithm>
#include <cstdio>

namespace flood {
namespace {

constexpr double CLICK_LIMIT_MS = 200;
constexpr std::size_t LOG_ROW_BUDGET = 32;
const std::size_t QUEUE_BUDGET = core::DatagramQueue::storageBytes();
// The listener's buffers for one batch (64 of 8 KiB) and the allocator's
// slack.
constexpr std::size_t TRANSIENT_ALLOWANCE = 1024 * 1024;
constexpr double MIB = 1024.0 * 1024.0;

void line(const char *name, std::size_t value)
{
    std::printf("%s: %zu\n", name, value);
}

void line(const char *name, double value)
{
    std::printf("%s: %.1f\n", name, value);
}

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
    return udp.inDatagrams - std::min(udp.inDatagrams, endpointDropped + stillHeld);
}

double FloodFigures::worstClickMs() const
{
    return clickMs.empty() ? 0 : *std::max_element(clickMs.begin(), clickMs.end());
}

bool FloodFigures::responsive() const
{
    return !clickMs.empty() && worstClickMs() <= CLICK_LIMIT_MS;
}

std::size_t FloodFigures::memoryBudget() const
{
    return baselineBytes + logged * LOG_ROW_BUDGET + QUEUE_BUDGET + TRANSIENT_ALLOWANCE;
}

void FloodFigures::print() const
{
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
    line("units_listed", unitsListed);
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
