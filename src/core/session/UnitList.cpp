#include "core/session/UnitList.h"

namespace core {

bool UnitList::add(const ListedUnit &unit)
{
    const quint64 key = keyOf(unit);
    if (m_keys.contains(key))
        return false;
    m_keys.insert(key);
    m_units.push_back(unit);
    return true;
}

void UnitList::clear()
{
    m_units.clear();
    m_keys.clear();
}

} // namespace core
