#include "core/session/UnitList.h"

namespace core {

bool UnitList::add(const ListedUnit &unit)
{
    if (!m_keys.insert({unit.address, unit.interfaceIndex}).second)
        return false;
    m_units.push_back(unit);
    return true;
}

void UnitList::clear()
{
    m_units.clear();
    m_keys.clear();
}

} // namespace core
