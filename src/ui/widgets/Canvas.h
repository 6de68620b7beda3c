#pragma once
// A drawing surface as the grid's cell painters expect it: a current font
// with its colour, a brush, text widths in pixels, and text drawn at a
// top-left point, clipped to a rectangle that is first filled with the brush.

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>

namespace ui {

class Canvas final
{
public:
    explicit Canvas(QPainter &painter);

    QFont font;
    QColor fontColor;
    QColor brushColor;

    int textWidth(const QString &text) const;
    void fillRect(const QRect &rect);
    // Fills rect with the brush, then draws text with its top-left corner at
    // (x, y); nothing shows outside rect, so x may lie left of it.
    void drawClippedText(const QRect &rect, int x, int y, const QString &text);
    // A dotted frame on the outermost pixels of rect, every other pixel set.
    void drawFocusRect(const QRect &rect, const QColor &color);

    QPainter &painter() { return m_painter; }

private:
    QPainter &m_painter;
};

} // namespace ui
