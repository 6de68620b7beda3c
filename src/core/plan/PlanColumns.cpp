#include "core/plan/PlanColumns.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace core {
namespace {

struct KnownColumn {
    std::string_view name;
    PlanColumn column;
};

// What an inventory file or a results file holds beside the settings.
constexpr std::array<std::string_view, 5> PASSED_OVER_COLUMNS{"address", "interface", "name", "status", "result"};

// In the order a near miss is looked for: the key, the settings, the rest.
constexpr auto KNOWN_COLUMNS = [] {
    std::array<KnownColumn, 1 + SETTABLE_ITEMS.size() + PASSED_OVER_COLUMNS.size()> known{};
    auto next = known.begin();
    *next++ = {itemKey(SettingItem::Mac), {SettingItem::Mac}};
    for (const SettingItem item : SETTABLE_ITEMS)
        *next++ = {itemKey(item), {item}};
    for (const std::string_view name : PASSED_OVER_COLUMNS)
        *next++ = {name, {}};
    return known;
}();

// Edits (a character added, dropped, changed, or two neighbours swapped)
// within which an unknown name counts as a slip. Short names get one edit
// only: two would take "id" or "tp" for names a plan knows.
constexpr qsizetype SHORT_NAME_LENGTH = 4;
constexpr qsizetype SHORT_NAME_EDITS = 1;
constexpr qsizetype LONG_NAME_EDITS = 2;

QString normalised(const QString &headerCell)
{
    return headerCell.trimmed().toCaseFolded();
}

// Optimal string alignment distance: Levenshtein plus swaps of neighbours.
qsizetype editDistance(const QString &a, std::string_view b)
{
    const qsizetype rows = a.size() + 1;
    const qsizetype columns = qsizetype(b.size()) + 1;
    std::vector<qsizetype> d(std::size_t(rows * columns));
    const auto at = [&](qsizetype i, qsizetype j) -> qsizetype & { return d[std::size_t(i * columns + j)]; };
    for (qsizetype i = 0; i < rows; ++i)
        at(i, 0) = i;
    for (qsizetype j = 0; j < columns; ++j)
        at(0, j) = j;
    for (qsizetype i = 1; i < rows; ++i)
        for (qsizetype j = 1; j < columns; ++j) {
            const bool same = a[i - 1] == QLatin1Char(b[std::size_t(j - 1)]);
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + (same ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == QLatin1Char(b[std::size_t(j - 2)])
                && a[i - 2] == QLatin1Char(b[std::size_t(j - 1)]))
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
        }
    return at(rows - 1, columns - 1);
}

} // namespace

std::optional<PlanColumn> planColumnNamed(const QString &headerCell)
{
    const QString name = normalised(headerCell);
    for (const KnownColumn &known : KNOWN_COLUMNS)
        if (name == QLatin1String(known.name.data(), qsizetype(known.name.size())))
            return known.column;
    return std::nullopt;
}

std::optional<std::string_view> nearMissOf(const QString &headerCell)
{
    const QString name = normalised(headerCell);
    for (const KnownColumn &known : KNOWN_COLUMNS) {
        const qsizetype allowed
            = qsizetype(known.name.size()) <= SHORT_NAME_LENGTH ? SHORT_NAME_EDITS : LONG_NAME_EDITS;
        // No name further apart in length can be that close; this also keeps
        // the work small for a long cell.
        if (std::abs(name.size() - qsizetype(known.name.size())) > allowed)
            continue;
        const qsizetype distance = editDistance(name, known.name);
        if (distance > 0 && distance <= allowed)
            return known.name;
    }
    return std::nullopt;
}

} // namespace core
