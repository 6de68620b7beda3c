#include "ctl/TextEncoding.h"

#include "core/text/Utf8.h"

#include <algorithm>

namespace ctl {
namespace {

constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
constexpr unsigned char FIRST_PRINTABLE = 0x20;
constexpr unsigned char DELETE = 0x7F;
constexpr unsigned char LAST_C1_CONTROL = 0x9F;
constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

void appendUtf8(std::string &out, unsigned char byte)
{
    if (byte < 0x80) {
        out += char(byte);
        return;
    }
    out += char(0xC0 | (byte >> 6));
    out += char(0x80 | (byte & 0x3F));
}

bool isControl(char32_t codePoint)
{
    return codePoint < FIRST_PRINTABLE || (codePoint >= DELETE && codePoint <= LAST_C1_CONTROL);
}

void appendJsonControl(std::string &out, unsigned char byte)
{
    out += "\\u00";
    appendHexByte(out, byte);
}

} // namespace

void appendHexByte(std::string &out, unsigned char byte)
{
    out += HEX_DIGITS[byte >> 4];
    out += HEX_DIGITS[byte & 0x0F];
}

// "7B C8 7D": made in pieces on the stack, since appending each character to
// the line took a third of watch's time.
void appendHexBytes(std::string &out, std::span<const std::uint8_t> bytes)
{
    constexpr std::size_t PIECE = 64;
    char text[PIECE * 3];
    for (std::size_t start = 0; start < bytes.size(); start += PIECE) {
        const std::span<const std::uint8_t> piece = bytes.subspan(start, std::min(PIECE, bytes.size() - start));
        char *end = text;
        for (const std::uint8_t byte : piece) {
            *end++ = ' ';
            *end++ = HEX_DIGITS[byte >> 4];
            *end++ = HEX_DIGITS[byte & 0x0F];
        }
        // The first piece has no blank before its first byte.
        const char *begin = start == 0 ? text + 1 : text;
        out.append(begin, std::size_t(end - begin));
    }
}

void appendLatin1AsUtf8(std::string &out, std::string_view latin1)
{
    for (const char character : latin1)
        appendUtf8(out, static_cast<unsigned char>(character));
}

void appendJsonString(std::string &out, std::string_view latin1)
{
    out += '"';
    // Runs of characters that stand for themselves go in at once: watch
    // writes a name or more per line, and character by character was a
    // fifth of its time.
    std::size_t runStart = 0;
    for (std::size_t index = 0; index < latin1.size(); ++index) {
        const char character = latin1[index];
        const auto byte = static_cast<unsigned char>(character);
        if (byte < 0x80 && !isControl(byte) && character != '"' && character != '\\')
            continue;
        out.append(latin1.substr(runStart, index - runStart));
        runStart = index + 1;
        if (character == '"' || character == '\\') {
            out += '\\';
            out += character;
        } else if (isControl(byte)) {
            appendJsonControl(out, byte);
        } else {
            appendUtf8(out, byte);
        }
    }
    out.append(latin1.substr(runStart));
    out += '"';
}

// C1 characters are escaped too: a terminal that shows the JSON may take
// U+009B for the start of a control sequence.
void appendJsonUtf8String(std::string &out, std::string_view utf8)
{
    out += '"';
    std::size_t index = 0;
    while (index < utf8.size()) {
        const core::Utf8Step step = core::decodeUtf8(utf8.substr(index));
        if (!step.valid) {
            core::appendUtf8CodePoint(out, REPLACEMENT_CHARACTER);
        } else if (step.codePoint == U'"' || step.codePoint == U'\\') {
            out += '\\';
            out += char(step.codePoint);
        } else if (isControl(step.codePoint)) {
            appendJsonControl(out, static_cast<unsigned char>(step.codePoint));
        } else {
            out.append(utf8.substr(index, step.length));
        }
        index += step.length;
    }
    out += '"';
}

} // namespace ctl
