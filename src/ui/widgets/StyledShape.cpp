#include "ui/widgets/StyledShape.h"

#include <QPainter>

namespace ui {

StyledShape::StyledShape(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StyledShape::setFillColor(const QColor &color)
{
    m_fill = color;
    update();
}

QColor StyledShape::fillColor() const
{
    return m_fill;
}

void StyledShape::setOutlineColor(const QColor &color)
{
    m_outline = color;
    update();
}

QColor StyledShape::outlineColor() const
{
    return m_outline;
}

void StyledShape::setOutlineStyle(Qt::PenStyle style)
{
    m_outlineStyle = style;
    update();
}

Qt::PenStyle StyledShape::outlineStyle() const
{
    return m_outlineStyle;
}

void StyledShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Filled to the edge first, so that the gaps of a dotted outline show the
    // fill rather than whatever lies behind the shape.
    painter.fillRect(rect(), m_fill);
    // A cosmetic one-pixel pen: the outline lies on the widget's edge pixels.
    painter.setPen(QPen(m_outline, 0, m_outlineStyle));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace ui
