#pragma once
// Reading and writing the dotted form of an IPv4 address, shared by the
// address field's program side (setText/text) and its paste handling.

#include <QString>
#include <QStringView>

#include <array>

namespace widgets {

inline constexpr int OctetCount = 4;
inline constexpr int MaxOctetValue = 255;
inline constexpr int MaxOctetDigits = 3;
inline constexpr QChar OctetSeparator = u'.';

using Octets = std::array<quint8, OctetCount>;

// A part that is blank or not a decimal number (after trimming white space)
// reads as 0, so a half-typed field still gives an address. A number above
// 255 reads as 255, the value the field itself corrects such typing to.
quint8 octetFromText(QStringView part);

// Parts past the fourth are ignored; missing parts read as 0.
Octets octetsFromDotted(QStringView text);

// Four numbers without leading zeros joined by points.
QString dottedFromOctets(const Octets& octets);

// Four parts of decimal digits: the only text that a paste into one octet
// takes as a whole address; anything else is pasted into that octet alone.
bool isDottedNumbers(QStringView text);

} // namespace widgets
