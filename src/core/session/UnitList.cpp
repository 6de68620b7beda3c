/*
 * Keeps units in a vector by row, with a hash from address and interface to that row; both must
 * change together.
 */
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
    // Looked up before the bound is checked, so listed units still count answers when the list is
    // full.
    if (const auto row = m_rows.constFind(key); row != m_rows.constEnd()) {
        ++m_units[*row].answerCount;
        return false;
    }
    if (m_units.size() >= m_limit) {
        ++m_overflow;
        return false;
    }
    m_rows.insert(key, m_units.size());
    m_units.push_back(unit);
    m_units.back().answerCount = 1;
    return true;
}

const ListedUnit *UnitList::find(Ipv4Address address, unsigned interfaceIndex) const
{
    const auto row = m_rows.constFind(keyOf(address, interfaceIndex));
    // Points into the vector: a later add or clear can invalidate it.
    return row == m_rows.constEnd() ? nullptr : &m_units[*row];
}

void UnitList::clear()
{
    m_units.clear();
    m_rows.clear();
    m_overflow = 0;
}

} // namespace core
