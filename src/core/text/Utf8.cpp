/*
 * Decodes, checks and writes UTF-8 one code point at a time. decodeUtf8 reads the sequence at the
 * front of the text and reports how many bytes it took, and isValidUtf8 repeats that until the
 * text is used up. A failed step keeps the defaults of Utf8Step, so a caller that wants to go on
 * can skip one byte.
 */
#include "core/text/Utf8.h"

namespace core {
namespace {

constexpr char32_t LAST_CODE_POINT = 0x10FFFF;
constexpr char32_t FIRST_SURROGATE = 0xD800;
constexpr char32_t LAST_SURROGATE = 0xDFFF;

// Continuation bytes have the form 10xxxxxx, 0x80 to 0xBF.
bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

Utf8Step decodeUtf8(std::string_view text)
{
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead < 0x80)
        return {true, lead, 1};
    std::size_t length = 0;
    char32_t codePoint = 0;
    // The lowest code point that needs this length; anything below it is an overlong form. The
    // bytes C0 AF decode to 0x2F, which is less than 0x80, and are refused.
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
        smallest = 0x10000;
    } else {
        // A continuation byte without a lead, or a byte from 0xF8 up.
        return {};
    }
    if (text.size() < length)
        return {};
    for (std::size_t index = 1; index < length; ++index) {
        const auto byte = static_cast<unsigned char>(text[index]);
        if (!isContinuation(byte))
            return {};
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        codePoint = codePoint << 6 | (byte & 0x3F);
    }
    // The upper limit matters for four-byte forms, whose bits could reach 0x1FFFFF.
    if (codePoint < smallest || codePoint > LAST_CODE_POINT
        || (codePoint >= FIRST_SURROGATE && codePoint <= LAST_SURROGATE))
        return {};
    return {true, codePoint, length};
}

bool isValidUtf8(std::string_view text)
{
    // Empty text is valid. A valid step takes at least one byte, so the loop ends.
    while (!text.empty()) {
        const Utf8Step step = decodeUtf8(text);
        if (!step.valid)
            return false;
        text.remove_prefix(step.length);
    }
    return true;
}

// Checks nothing: a surrogate or a value past U+10FFFF is encoded all the same, so the caller must
// pass a real code point. U+00E9 gives C3 A9.
void appendUtf8CodePoint(std::string &out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

} // namespace core
