#include "core/plan/PlanFileText.h"

#include "core/text/Utf8.h"

#include <array>
#include <string_view>

namespace core {
namespace {

constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";
constexpr char16_t REPLACEMENT_CHARACTER = u'\uFFFD';

// Windows-1252 from 0x80 to 0x9F; the rest is Latin-1. The five bytes it
// leaves undefined read as the C1 controls of their value, as Windows reads
// them.
constexpr unsigned char WINDOWS_1252_FIRST = 0x80;
constexpr std::array<char16_t, 32> WINDOWS_1252_HIGH{
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};

QString windows1252Text(std::string_view bytes)
{
    QString text;
    text.reserve(qsizetype(bytes.size()));
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        const bool high = value >= WINDOWS_1252_FIRST && value < WINDOWS_1252_FIRST + WINDOWS_1252_HIGH.size();
        text += QChar(high ? WINDOWS_1252_HIGH[value - WINDOWS_1252_FIRST] : char16_t(value));
    }
    return text;
}

// Each byte that is not UTF-8 reads as U+FFFD; the first one's line is kept.
PlanFileText utf8Text(std::string_view bytes)
{
    PlanFileText result;
    std::string valid;
    valid.reserve(bytes.size());
    int line = 1;
    while (!bytes.empty()) {
        const Utf8Step step = decodeUtf8(bytes);
        if (step.valid) {
            appendUtf8CodePoint(valid, step.codePoint);
        } else {
            appendUtf8CodePoint(valid, REPLACEMENT_CHARACTER);
            if (result.invalidUtf8Line == 0)
                result.invalidUtf8Line = line;
        }
        // A line ends at LF, CR LF or a lone CR, as CsvRecords counts lines.
        if (bytes.front() == '\n' || (bytes.front() == '\r' && (bytes.size() < 2 || bytes[1] != '\n')))
            ++line;
        bytes.remove_prefix(step.length);
    }
    result.text = QString::fromUtf8(valid.data(), qsizetype(valid.size()));
    return result;
}

} // namespace

PlanFileText planFileText(const QByteArray &bytes)
{
    std::string_view view(bytes.constData(), std::size_t(bytes.size()));
    if (view.starts_with(UTF8_BYTE_ORDER_MARK))
        return utf8Text(view.substr(UTF8_BYTE_ORDER_MARK.size()));
    if (isValidUtf8(view))
        return {QString::fromUtf8(bytes), 0};
    return {windows1252Text(view), 0};
}

} // namespace core
