#pragma once
// Text that came from outside, made safe for a terminal. Unit names, host
// names, process and interface names are whatever someone chose: a raw ESC
// can move the cursor or retitle the terminal, a CR can overwrite a line,
// and the bidirectional controls can make two different names look alike.
// Such characters are written as visible escapes instead, and the backslash
// too, so that two different texts never show the same.

#include <string>
#include <string_view>

namespace core {

// Eight-bit text as units send it: every byte the Latin-1 character it
// stands for. C0, DEL and C1 bytes and the backslash become "\xNN".
void appendTerminalLatin1(std::string &out, std::string_view latin1);

// Text that arrives as UTF-8 (the kernel's interface and process names).
// C0, DEL and the backslash become "\xNN"; C1 characters and the format and
// separator characters that reorder or hide text (U+200E/F, U+202A-202E,
// U+2066-2069, U+2028/9) become "\uNNNN"; a byte that is not part of valid
// UTF-8 becomes "\xNN".
void appendTerminalUtf8(std::string &out, std::string_view utf8);
std::string terminalUtf8(std::string_view utf8);

} // namespace core
