#pragma once
// Characters that show as nothing or as a blank, or that reorder the text
// around them: the format characters (Unicode's category Cf: bidirectional
// marks and overrides, zero-width spaces and joiners, the byte-order mark,
// the soft hyphen), line and paragraph separators (Zl, Zp) and every space
// but the plain one (Zs other than U+0020, such as the no-break space). A
// name holding one looks like another name, a refused value like a valid
// one, and a cell that starts with one may still start a formula.

namespace core {

bool isInvisibleCharacter(char32_t codePoint);

} // namespace core
