/*
 * Keeps the rounds as they were added and works each figure out afresh from them when asked, so
 * figures may also be read between two adds. Each median is taken over one quantity by itself, so
 * the rate and the queue size of a series need not come from the same round.
 */
#pragma once
// The rounds of one receiver draining a filled queue, summed up by medians.

#include "DrainBench.h"
#include "Median.h"

#include <algorithm>
#include <string>
#include <vector>

namespace bench {

class DrainSeries
{
public:
    void add(const DrainRound &round) { m_rounds.push_back(round); }

    // An incomplete round counts as 0 instead of being left out: rates of 0, 900 and 1000 give
    // 900.
    double rowsPerSecond() const
    {
        return median(each([](const DrainRound &r) { return r.rowsPerSecond(); }));
    }
    double queueDatagrams() const
    {
        return median(each([](const DrainRound &r) { return double(r.queue.datagrams); }));
    }
    double queueBytes() const
    {
        return median(each([](const DrainRound &r) { return double(r.queue.bytes); }));
    }
    std::size_t receiveBuffer() const { return m_rounds.empty() ? 0 : m_rounds.front().queue.receiveBuffer; }
    std::size_t incompleteRounds() const
    {
        return std::size_t(
            std::count_if(m_rounds.begin(), m_rounds.end(), [](const DrainRound &r) { return !r.complete; }));
    }
    // Also true while no round has been added.
    bool inOrder() const
    {
        return std::all_of(m_rounds.begin(), m_rounds.end(), [](const DrainRound &r) { return r.inOrder; });
    }
    std::vector<double> rowsPerSecondEach() const
    {
        return each([](const DrainRound &r) { return r.rowsPerSecond(); });
    }

private:
    template<typename Figure> std::vector<double> each(Figure figure) const
    {
        std::vector<double> values;
        for (const DrainRound &round : m_rounds)
            values.push_back(figure(round));
        return values;
    }

    std::vector<DrainRound> m_rounds;
};

} // namespace bench
