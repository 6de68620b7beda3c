#include "ui/widgets/MaskedEdit.h"

#include <QPainter>

namespace ui {

namespace {

// Keeps the text clear of the single-line border drawn when flat.
constexpr int FlatBorderWidth = 1;

} // namespace

MaskedEdit::MaskedEdit(const QString &inputMask, QWidget *parent)
    : QLineEdit(parent)
{
    setInputMask(inputMask);
}

QString MaskedEdit::text() const
{
    // With the normal echo mode the displayed text is the masked text itself.
    return displayText();
}

void MaskedEdit::setFlat(bool flat)
{
    if (flat == m_flat)
        return;
    m_flat = flat;
    setFrame(!flat);
    const int margin = flat ? FlatBorderWidth : 0;
    setTextMargins(margin, margin, margin, margin);
    update();
}

bool MaskedEdit::isFlat() const
{
    return m_flat;
}

void MaskedEdit::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (!m_flat)
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -FlatBorderWidth, -FlatBorderWidth));
}

} // namespace ui
