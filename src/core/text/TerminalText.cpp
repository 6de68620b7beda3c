/*
 * Appends outside text to a UTF-8 string, with a visible escape for each character a terminal
 * could act on or would not show plainly. The Latin-1 way judges byte by byte and encodes what it
 * keeps; the UTF-8 way decodes step by step and copies what it keeps unchanged. Both leave what
 * out already holds.
 */
#include "core/text/TerminalText.h"

#include "core/text/InvisibleCharacters.h"
#include "core/text/Utf8.h"

namespace core {
namespace {

constexpr char HEX_DIGITS[] = "0123456789abcdef";
constexpr char32_t FIRST_PRINTABLE = 0x20;
constexpr char32_t DELETE = 0x7F;
constexpr char32_t LAST_C1_CONTROL = 0x9F;

void appendByteEscape(std::string &out, unsigned char byte)
{
    out += "\\x";
    out += HEX_DIGITS[byte >> 4];
    out += HEX_DIGITS[byte & 0x0F];
}

// Four digits within the Basic Multilingual Plane, eight beyond it, so that
// an escape never stands for two different characters.
void appendCodePointEscape(std::string &out, char32_t codePoint)
{
    const bool basic = codePoint <= 0xFFFF;
    out += basic ? "\\u" : "\\U";
    for (int shift = basic ? 12 : 28; shift >= 0; shift -= 4)
        out += HEX_DIGITS[(codePoint >> shift) & 0x0F];
}

bool isC0OrDelete(char32_t codePoint)
{
    return codePoint < FIRST_PRINTABLE || codePoint == DELETE;
}

bool isC1(char32_t codePoint)
{
    return codePoint > DELETE && codePoint <= LAST_C1_CONTROL;
}

} // namespace

void appendTerminalLatin1(std::string &out, std::string_view latin1)
{
    for (const char character : latin1) {
        const auto byte = static_cast<unsigned char>(character);
        // A Latin-1 byte is its own code point, so the code point tests take it directly; 0xE9
        // passes them and goes out as C3 A9.
        if (isC0OrDelete(byte) || isC1(byte) || isInvisibleCharacter(byte) || character == '\\')
            appendByteEscape(out, byte);
        else
            appendUtf8CodePoint(out, byte);
    }
}

void appendTerminalUtf8(std::string &out, std::string_view utf8)
{
    std::size_t index = 0;
    while (index < utf8.size()) {
        const Utf8Step step = decodeUtf8(utf8.substr(index));
        if (!step.valid) {
            // Skips one byte only, so that a valid character right after a stray byte is still
            // read.
            appendByteEscape(out, static_cast<unsigned char>(utf8[index]));
            ++index;
            continue;
        }
        const char32_t codePoint = step.codePoint;
        if (isC0OrDelete(codePoint) || codePoint == U'\\')
            appendByteEscape(out, static_cast<unsigned char>(codePoint));
        else if (isC1(codePoint) || isInvisibleCharacter(codePoint))
            appendCodePointEscape(out, codePoint);
        else
            out.append(utf8.substr(index, step.length));
        index += step.length;
    }
}

std::string terminalUtf8(std::string_view utf8)
{
    std::string out;
    appendTerminalUtf8(out, utf8);
    return out;
}

} // namespace core
