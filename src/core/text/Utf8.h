#pragma once
// A strict UTF-8 reader: overlong forms, surrogates and code points past
// U+10FFFF are not valid, as RFC 3629 says.

#include <cstddef>
#include <string>
#include <string_view>

namespace core {

struct Utf8Step {
    bool valid = false;
    char32_t codePoint = 0;
    std::size_t length = 1; // bytes taken; 1 when not valid
};

// The code point at the start of text (which must not be empty).
Utf8Step decodeUtf8(std::string_view text);
bool isValidUtf8(std::string_view text);
void appendUtf8CodePoint(std::string &out, char32_t codePoint);

} // namespace core
