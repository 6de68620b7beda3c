#pragma once
// Controls that keep their distance to chosen edges of their parent, as
// anchored controls of classic desktop toolkits do: anchored to left and
// right a control stretches with its parent, anchored to the right only it
// moves with it.

#include <QObject>
#include <QRect>
#include <QSize>

#include <vector>

class QWidget;

namespace ui {

class Anchors final : public QObject
{
public:
    // designSize: the parent's client size for which the controls' geometry
    // was designed.
    Anchors(QWidget *parent, QSize designSize);

    void anchor(QWidget *control, Qt::Edges edges);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry {
        QWidget *control;
        QRect designRect;
        Qt::Edges edges;
    };
    void layout(QSize parentSize);

    QWidget *m_parent;
    QSize m_designSize;
    std::vector<Entry> m_entries;
};

} // namespace ui
