#include "ui/widgets/PlainToolTip.h"

#include <QTextDocument>

namespace ui {

QString plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // Escaped inside an element that makes it rich text for certain, and one
    // line as a plain tooltip would be.
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace ui
