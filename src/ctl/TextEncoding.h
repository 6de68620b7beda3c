#pragma once
// Units speak eight-bit text (Latin-1); pellar-ctl writes UTF-8. Appending
// to a string the caller keeps, so that a line is made without allocations.
// (Text for a terminal goes through core/text/TerminalText.h.)

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace ctl {

// Every byte as the Latin-1 character it stands for.
void appendLatin1AsUtf8(std::string &out, std::string_view latin1);
// A JSON string with its quotes: Latin-1 decoded, escaped as JSON wants.
void appendJsonString(std::string &out, std::string_view latin1);
// The same for text the kernel gives as UTF-8 (interface names): a byte
// that is not part of valid UTF-8 becomes U+FFFD, so the document stays
// valid whatever the name holds.
void appendJsonUtf8String(std::string &out, std::string_view utf8);

void appendHexByte(std::string &out, unsigned char byte);
// Each byte as two hex digits, blanks between: "7B C8 7D".
void appendHexBytes(std::string &out, std::span<const std::uint8_t> bytes);

} // namespace ctl
