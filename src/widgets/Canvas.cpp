/*
 * Draws on a caller's QPainter, using the Font, FontColor and BrushColor that are set when a
 * method is called.
 */
#include "Canvas.h"

#include <QFontMetrics>

namespace widgets {

Canvas::Canvas(QPainter &painter)
    : m_painter(painter)
{
}

int Canvas::TextWidth(const QString &text) const
{
    return QFontMetrics(Font).horizontalAdvance(text);
}

void Canvas::FillRect(const QRect &rect)
{
    m_painter.fillRect(rect, BrushColor);
}

void Canvas::TextRect(const QRect &rect, int x, int y, const QString &text)
{
    FillRect(rect);
    if (text.isEmpty())
        return;
    m_painter.save();
    m_painter.setClipRect(rect);
    m_painter.setFont(Font);
    m_painter.setPen(FontColor);
    // drawText expects the baseline, so adding the ascent makes y the top of the text.
    m_painter.drawText(x, y + QFontMetrics(Font).ascent(), text);
    m_painter.restore();
}

} // namespace widgets
