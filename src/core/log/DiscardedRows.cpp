/*
 * Words the discarded count, singular for exactly one; zero takes the plural.
 */
#include "core/log/DiscardedRows.h"

namespace core {

QString discardedRowsText(std::uint64_t count)
{
    return count == 1 ? QStringLiteral("1 old log row discarded")
                      : QStringLiteral("%1 old log rows discarded").arg(count);
}

} // namespace core
