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
    fill_ = color;
    update();
}

QColor StyledShape::fillColor() const
{
    return fill_;
}

void StyledShape::setOutlineColor(const QColor &color)
{
    outline_ = color;
    update();
}

QColor StyledShape::outlineColor() const
{
    return outline_;
}

void StyledShape::setOutlineStyle(Qt::PenStyle style)
{
    outlineStyle_ = style;
    update();
}

Qt::PenStyle StyledShape::outlineStyle() const
{
    return outlineStyle_;
}

void StyledShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Filled to the edge first, so that the gaps of a dotted outline show the
    // fill rather than whatever lies behind the shape.
    painter.fillRect(rect(), fill_);
    // A cosmetic one-pixel pen: the outline lies on the widget's edge pixels.
    painter.setPen(QPen(outline_, 0, outlineStyle_));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace ui
