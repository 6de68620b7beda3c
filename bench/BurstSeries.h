/*
 * Collects the results of repeated bursts of one size and reports them as medians, except for the
 * receive buffer, taken from the first round, and the order, which must hold in all rounds.
 */
#pragma once
// The rounds of one kind of burst, summed up by their medians.

#include "BurstBench.h"
#include "Median.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace bench {

class BurstSeries
{
public:
    explicit BurstSeries(std::size_t datagrams)
        : m_datagrams(datagrams)
    {
    }

    void add(const BurstResult &round) { m_rounds.push_back(round); }

    std::size_t handled() const
    {
        return median([](const BurstResult &r) { return double(r.handled); });
    }
    // Taken from the median handled, not from a median of losses: 1000 sent and a median of 990
    // handled give 10.
    std::size_t lost() const { return m_datagrams - handled(); }
    double drainMs() const
    {
        return median([](const BurstResult &r) { return r.drainMs; });
    }
    int receiveBuffer() const { return m_rounds.empty() ? 0 : m_rounds.front().receiveBuffer; }
    bool inOrder() const
    {
        return std::all_of(m_rounds.begin(), m_rounds.end(), [](const BurstResult &r) { return r.inOrder; });
    }
    // The losses of the rounds in the order they ran, to show the scatter.
    std::string lostEachRound() const
    {
        std::string text;
        for (const BurstResult &round : m_rounds)
            text += (text.empty() ? "" : " ") + std::to_string(round.lost(m_datagrams));
        return text;
    }

private:
    // Copies one figure out of each round, so m_rounds keeps the order that lostEachRound()
    // prints.
    template<typename Figure> double median(Figure figure) const
    {
        std::vector<double> values;
        for (const BurstResult &round : m_rounds)
            values.push_back(figure(round));
        return bench::median(std::move(values));
    }

    std::size_t m_datagrams;
    std::vector<BurstResult> m_rounds;
};

} // namespace bench
