#include "ui/widgets/Canvas.h"

#include <QFontMetrics>

namespace ui {

Canvas::Canvas(QPainter &painter)
    : m_painter(painter)
{
}

int Canvas::textWidth(const QString &text) const
{
    return QFontMetrics(font).horizontalAdvance(text);
}

void Canvas::fillRect(const QRect &rect)
{
    m_painter.fillRect(rect, brushColor);
}

void Canvas::drawClippedText(const QRect &rect, int x, int y, const QString &text)
{
    fillRect(rect);
    if (text.isEmpty())
        return;
    m_painter.save();
    m_painter.setClipRect(rect);
    m_painter.setFont(font);
    m_painter.setPen(fontColor);
    // Qt places text by its baseline; the surface promises the top-left corner.
    m_painter.drawText(x, y + QFontMetrics(font).ascent(), text);
    m_painter.restore();
}

void Canvas::drawFocusRect(const QRect &rect, const QColor &color)
{
    if (rect.width() < 1 || rect.height() < 1)
        return;
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(color, 0);
    // Qt's DotLine leaves two pixels between dots; a focus frame has one.
    pen.setDashPattern({1, 1});
    m_painter.setPen(pen);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(rect.adjusted(0, 0, -1, -1));
    m_painter.restore();
}

} // namespace ui
