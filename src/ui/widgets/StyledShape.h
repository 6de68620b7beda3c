#pragma once
// A filled rectangle with an outline, drawn behind other controls to group
// them. It takes no mouse input, so clicks reach what lies under it.

#include <QColor>
#include <QWidget>

namespace ui {

class StyledShape final : public QWidget
{
    Q_OBJECT

public:
    explicit StyledShape(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(StyledShape)

    void setFillColor(const QColor &color);
    QColor fillColor() const;
    void setOutlineColor(const QColor &color);
    QColor outlineColor() const;
    // Qt::DotLine for a dotted outline.
    void setOutlineStyle(Qt::PenStyle style);
    Qt::PenStyle outlineStyle() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill = Qt::white;
    QColor m_outline = Qt::black;
    Qt::PenStyle m_outlineStyle = Qt::SolidLine;
};

} // namespace ui
