/*
 * Converts between dotted IPv4 text and four octets. Reading is lenient and always gives an
 * address; isDottedNumbers is the strict test.
 */
#include "IpAddressText.h"

#include <QStringList>

#include <algorithm>

namespace widgets {

namespace {

bool isDecimalDigits(QStringView text)
{
    // all_of is true for an empty range, so emptiness needs its own test.
    return !text.isEmpty()
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

quint8 octetFromText(QStringView part)
{
    const QStringView digits = part.trimmed();
    if (!isDecimalDigits(digits))
        return 0;
    // Saturate while reading, so that no length of digits can overflow.
    int value = 0;
    // "9999" runs 9, 99, 256, 256 and returns 255.
    for (const QChar digit : digits)
        value = std::min(value * 10 + (digit.unicode() - u'0'), MaxOctetValue + 1);
    return static_cast<quint8>(std::min(value, MaxOctetValue));
}

Octets octetsFromDotted(QStringView text)
{
    Octets octets{};
    int index = 0;
    // Empty parts count: "1..3" gives 1, 0, 3, 0.
    for (const QStringView part : text.tokenize(OctetSeparator)) {
        if (index == OctetCount)
            break;
        octets[static_cast<std::size_t>(index++)] = octetFromText(part);
    }
    return octets;
}

QString dottedFromOctets(const Octets& octets)
{
    QStringList parts;
    for (const quint8 octet : octets)
        parts.append(QString::number(octet));
    return parts.join(OctetSeparator);
}

bool isDottedNumbers(QStringView text)
{
    // Only the outer white space is trimmed, so "1. 2.3.4" is refused.
    const auto parts = text.trimmed().split(OctetSeparator);
    return parts.size() == OctetCount
        && std::all_of(parts.begin(), parts.end(), [](QStringView part) { return isDecimalDigits(part); });
}

} // namespace widgets
