#pragma once
// How many discovery answers a unit list has taken in, over all its rows: a
// unit that answers on two interfaces, or two units at one address, count
// twice where the list shows one row.

#include "core/session/UnitList.h"

#include <cstddef>

inline std::size_t discoveryAnswers(const core::UnitList &list)
{
    std::size_t count = 0;
    for (std::size_t row = 0; row < list.size(); ++row)
        count += list.at(row).answerCount;
    return count;
}
