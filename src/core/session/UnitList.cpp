#include "core/session/UnitList.h"

namespace core {

bool UnitList::add(const ListedUnit &unit)
{
    const quint64 key = keyOf(unit);
    if (const auto row = m_rows.constFind(key); row != m_rows.constEnd()) {
        ++m_units[*row].answerCount;
        return false;
    }
    m_rows.insert(key, m_units.size());
    m_units.push_back(unit);
    m_units.back().answerCount = 1;
    return true;
}

void UnitList::clear()
{
    m_units.clear();
    m_rows.clear();
}

} // namespace core
