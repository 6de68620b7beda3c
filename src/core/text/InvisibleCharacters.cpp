#include "core/text/InvisibleCharacters.h"

#include <QChar>

namespace core {

bool isInvisibleCharacter(char32_t codePoint)
{
    // Below the no-break space there is none, and text is mostly ASCII.
    constexpr char32_t FIRST_INVISIBLE = 0xA0;
    if (codePoint < FIRST_INVISIBLE)
        return false;
    switch (QChar::category(codePoint)) {
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Separator_Space: return true;
    default: return false;
    }
}

} // namespace core
