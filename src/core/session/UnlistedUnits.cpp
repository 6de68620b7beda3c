/*
 * Words the count of unlisted answers; only exactly 1 takes the singular, so 0 gives "0 answers
 * from units".
 */
#include "core/session/UnlistedUnits.h"

namespace core {

QString unlistedUnitsText(std::uint64_t count, std::size_t limit)
{
    const QString held = QStringLiteral(" not listed (the list holds %1)").arg(limit);
    return (count == 1 ? QStringLiteral("1 answer from a unit") : QStringLiteral("%1 answers from units").arg(count))
           + held;
}

} // namespace core
