#include "ui/widgets/IpAddressText.h"

#include <string>

namespace ui {
namespace {

// Digits are all the rules look for: white space of any kind becomes a blank
// (so that it is trimmed as Qt would), and anything else outside Latin-1 a
// character that is no digit.
std::string latinText(QStringView text)
{
    std::string latin;
    latin.reserve(std::size_t(text.size()));
    for (const QChar c : text)
        latin.push_back(c.isSpace() ? ' ' : c.unicode() < 0x100 ? char(c.unicode()) : '?');
    return latin;
}

} // namespace

quint8 octetFromText(QStringView part)
{
    return core::octetFromTypedText(latinText(part));
}

core::Octets octetsFromDotted(QStringView text)
{
    return core::octetsFromTypedText(latinText(text));
}

QString dottedFromOctets(const core::Octets &octets)
{
    return QString::fromStdString(core::dottedText(octets));
}

bool isDottedNumbers(QStringView text)
{
    return core::isDottedNumbers(latinText(text));
}

} // namespace ui
