#pragma once
// Text that came from outside, made safe for a terminal. Unit names, host
// names, process and interface names are whatever someone chose: a raw ESC
// can move the cursor or retitle the terminal, a CR can overwrite a line,
// the bidirectional controls can make two different names look alike, and
// an invisible character (a zero-width space, a no-break space) makes a
// refused value look valid. Such characters are written as visible escapes
// instead, and the backslash too, so that two different texts never show
// the same. This is for text about a value; the value itself (a host name
// sent, a CSV cell) keeps its characters.

#include <string>
#include <string_view>

namespace core {

// Eight-bit text as units send it: every byte the Latin-1 character it
// stands for. C0, DEL and C1 bytes, the no-break space (0xA0), the soft
// hyphen (0xAD) and the backslash become "\xNN".
void appendTerminalLatin1(std::string &out, std::string_view latin1);

// Text that arrives as UTF-8 (the kernel's interface and process names).
// C0, DEL and the backslash become "\xNN"; C1 characters, format characters
// (Unicode category Cf), line and paragraph separators (Zl, Zp) and every
// space but U+0020 (Zs) become "\uNNNN", or "\UNNNNNNNN" beyond U+FFFF; a
// byte that is not part of valid UTF-8 becomes "\xNN".
void appendTerminalUtf8(std::string &out, std::string_view utf8);
std::string terminalUtf8(std::string_view utf8);

} // namespace core
