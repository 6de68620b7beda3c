#pragma once
// Reading a painted grid back from its pixels: grab the viewport, cut out a
// cell, and find where a text was drawn by matching a reference drawing of
// that text at every candidate position. Fonts are made non-antialiased, so
// that every text pixel carries exactly the pen's colour.

#include "ui/grids/GridView.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QSet>

#include <optional>

namespace gridpixels {

inline QFont monochrome(QFont font)
{
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

inline void useMonochromeFont(ui::GridView &grid)
{
    grid.setFont(monochrome(grid.font()));
}

// The viewport as painted now, after the grid has caught up with its state.
inline QImage grabCells(ui::GridView &grid)
{
    QApplication::processEvents();
    return grid.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QImage cell(const QImage &cells, const ui::GridView &grid, int col, int row)
{
    return cells.copy(grid.cellRect(col, row));
}

inline QSet<QRgb> coloursIn(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours;
}

// The colour of most pixels: a cell's background.
inline QRgb backgroundOf(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            best = it.key();
            most = it.value();
        }
    return best;
}

inline QImage drawnAt(QSize size, QPoint topLeft, const QString &text, const QFont &font, QColor ink, QColor background)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(topLeft.x(), topLeft.y() + QFontMetrics(font).ascent(), text);
    return image;
}

// Where, relative to the cell's top-left corner, the top-left corner of text
// lies in the cell's pixels: the one position at which a drawing of the text,
// cut to the cell, gives the very same pixels. Texts wider than the cell are
// found too, at negative positions.
inline std::optional<QPoint> textOrigin(const QImage &cellImage, const QString &text, const QFont &font, QColor ink,
                                        QColor background)
{
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    std::optional<QPoint> found;
    for (int y = -4; y <= 8; ++y)
        for (int x = -textWidth - 4; x <= cellImage.width(); ++x) {
            if (drawnAt(cellImage.size(), {x, y}, text, font, ink, background) != cellImage)
                continue;
            if (found)
                return std::nullopt; // ambiguous: the text does not show enough of itself
            found = QPoint(x, y);
        }
    return found;
}

// A text exactly width pixels wide in font, made of digits and separators in
// an irregular order, so that no shifted copy of it looks the same. The seed
// is fixed: the same font gives the same text on every run. Empty if none.
inline QString textOfWidth(const QFont &font, int width)
{
    const QString alphabet = QStringLiteral("0123456789.:-");
    const QFontMetrics metrics(font);
    QRandomGenerator random{quint32(width)};
    for (int attempt = 0; attempt < 10000; ++attempt) {
        QString text;
        while (metrics.horizontalAdvance(text) < width)
            text += alphabet[random.bounded(int(alphabet.size()))];
        if (metrics.horizontalAdvance(text) == width)
            return text;
    }
    return {};
}

} // namespace gridpixels
