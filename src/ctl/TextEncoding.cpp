#include "ctl/TextEncoding.h"

namespace ctl {
namespace {

constexpr char HEX_DIGITS[] = "0123456789ABCDEF";
constexpr unsigned char FIRST_PRINTABLE = 0x20;
constexpr unsigned char DELETE = 0x7F;
constexpr unsigned char LAST_C1_CONTROL = 0x9F;

void appendUtf8(std::string &out, unsigned char byte)
{
    if (byte < 0x80) {
        out += char(byte);
        return;
    }
    out += char(0xC0 | (byte >> 6));
    out += char(0x80 | (byte & 0x3F));
}

bool isControl(unsigned char byte)
{
    return byte < FIRST_PRINTABLE || (byte >= DELETE && byte <= LAST_C1_CONTROL);
}

} // namespace

void appendHexByte(std::string &out, unsigned char byte)
{
    out += HEX_DIGITS[byte >> 4];
    out += HEX_DIGITS[byte & 0x0F];
}

void appendLatin1AsUtf8(std::string &out, std::string_view latin1)
{
    for (const char character : latin1)
        appendUtf8(out, static_cast<unsigned char>(character));
}

void appendShownText(std::string &out, std::string_view latin1)
{
    for (const char character : latin1) {
        const auto byte = static_cast<unsigned char>(character);
        if (isControl(byte) || character == '\\') {
            out += "\\x";
            appendHexByte(out, byte);
        } else {
            appendUtf8(out, byte);
        }
    }
}

void appendJsonString(std::string &out, std::string_view latin1)
{
    out += '"';
    for (const char character : latin1) {
        const auto byte = static_cast<unsigned char>(character);
        if (character == '"' || character == '\\') {
            out += '\\';
            out += character;
        } else if (isControl(byte)) {
            out += "\\u00";
            appendHexByte(out, byte);
        } else {
            appendUtf8(out, byte);
        }
    }
    out += '"';
}

} // namespace ctl
