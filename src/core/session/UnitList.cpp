#include "core/session/UnitList.h"

#include <algorithm>

namespace core {

UnitList::UnitList(std::size_t unitLimit)
    : m_limit(std::max<std::size_t>(unitLimit, 1))
{
}

bool UnitList::add(const ListedUnit &unit)
{
    const quint64 key = keyOf(unit);
    if (m_keys.contains(key))
        return false;
    if (m_units.size() >= m_limit) {
        ++m_overflow;
        return false;
    }
    m_keys.insert(key);
    m_units.push_back(unit);
    return true;
}

void UnitList::clear()
{
    m_units.clear();
    m_keys.clear();
    m_overflow = 0;
}

} // namespace core
