/*
 * Turns window placements into comma-separated texts and reads them back word by word, so that a
 * damaged word costs only its own value. Reading goes from placementWord through placementWords,
 * which splits, to wholeNumber, which accepts or refuses one word. integerValue puts stored texts
 * through the same strict number check. Nothing here keeps state or throws on bad input; a refusal
 * is an empty optional or the caller's fallback.
 */
#include "core/placement/PlacementRecord.h"

#include <cstdint>

#include "core/placement/SettingsFormat.h"

#include <QList>

#include <limits>

namespace core {
namespace {

QString fourNumbersText(int first, int second, int third, int fourth)
{
    // The plain markers ignore the locale. A thousands separator could be a comma, which would
    // split one number into two words on reading.
    return QStringLiteral("%1,%2,%3,%4").arg(first).arg(second).arg(third).arg(fourth);
}

bool isWordSeparator(QChar c)
{
    return c == u' ' || c == u',';
}

// The views point into the caller's text, which must outlive them. " 12,,-3" gives the two words
// "12" and "-3".
QList<QStringView> placementWords(QStringView text)
{
    QList<QStringView> words;
    qsizetype start = -1;
    // Runs one step past the last character, where the end counts as a separator, so that a word
    // reaching the end is closed too.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool separator = i == text.size() || isWordSeparator(text[i]);
        if (separator && start >= 0) {
            words.append(text.sliced(start, i - start));
            start = -1;
        } else if (!separator && start < 0) {
            start = i;
        }
    }
    return words;
}

} // namespace

ShownState shownStateFor(int showCommand)
{
    switch (showCommand) {
    case 2: // shown minimized
    case 6: // minimized, the next window activated
    case 7: // minimized without activation
        return ShownState::Minimized;
    case 3: return ShownState::Maximized;
    default: return ShownState::Normal;
    }
}

QString minMaxText(PlacementPoint minPosition, PlacementPoint maxPosition)
{
    return fourNumbersText(minPosition.x, minPosition.y, maxPosition.x, maxPosition.y);
}

QString normalRectText(const PlacementRect &rect)
{
    return fourNumbersText(rect.left, rect.top, rect.right, rect.bottom);
}

QString resolutionSuffix(QSize primaryScreenSize)
{
    return QStringLiteral("(%1x%2)").arg(primaryScreenSize.width()).arg(primaryScreenSize.height());
}

std::optional<int> wholeNumber(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;
    // Accumulated as a negative number so that the most negative value fits.
    constexpr long long lowest = std::numeric_limits<int>::min();
    long long value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        // The value is back within the int range before each step, so ten times it fits in 64 bits
        // however many digits follow.
        value = value * 10 - (c - u'0');
        if (value < lowest)
            return std::nullopt;
    }
    if (!negative) {
        // "2147483648" ends up here: without a minus sign it is one more than the largest int.
        // "-2147483648" skips this branch and is accepted.
        if (value == lowest)
            return std::nullopt;
        value = -value;
    }
    return int(value);
}

int placementWord(QStringView text, int n, int fallback)
{
    const QList<QStringView> words = placementWords(text);
    if (n < 1 || n > words.size())
        return fallback;
    // Words count from 1, the list from 0.
    return wholeNumber(words[n - 1]).value_or(fallback);
}

std::pair<PlacementPoint, PlacementPoint> minMaxFromText(QStringView text)
{
    return {{placementWord(text, 1, 0), placementWord(text, 2, 0)},
            {placementWord(text, 3, 0), placementWord(text, 4, 0)}};
}

PlacementRect normalRectFromText(QStringView text, const PlacementRect &current)
{
    PlacementRect rect;
    rect.left = placementWord(text, 1, current.left);
    rect.top = placementWord(text, 2, current.top);
    // In 64 bits: a damaged store may hold words whose sum overflows an int.
    // The result is the stored right and bottom again, so it fits.
    rect.right = int(std::int64_t{placementWord(text, 3, current.width())} + rect.left
                     - placementWord(text, 1, current.left));
    rect.bottom = int(std::int64_t{placementWord(text, 4, current.height())} + rect.top
                      - placementWord(text, 2, current.top));
    return rect;
}

int integerValue(const QVariant &stored, int fallback)
{
    if (stored.typeId() == QMetaType::QString)
        return wholeNumber(stored.toString()).value_or(fallback);
    // A stored 4294967295 therefore reads as -1.
    if (holdsInteger(stored))
        return int(stored.toLongLong()); // the low 32 bits, as a 32-bit value reads
    return fallback;
}

QString textValue(const QVariant &stored)
{
    // QVariant would convert a number to its digits; the type check prevents that, so a number
    // never passes for a text.
    if (stored.typeId() == QMetaType::QString)
        return stored.toString();
    return {};
}

} // namespace core
