/*
 * Places each control from the geometry it had when anchored, once on anchoring and again at each
 * resize of the parent. Starting from that stored rectangle keeps repeated resizes from adding up.
 */
#include "ui/widgets/Anchors.h"

#include <QEvent>
#include <QWidget>

namespace ui {

Anchors::Anchors(QWidget *parent, QSize designSize)
    : QObject(parent)
    , m_parent(parent)
    , m_designSize(designSize)
{
    parent->installEventFilter(this);
}

void Anchors::anchor(QWidget *control, Qt::Edges edges)
{
    // The control must still have its design geometry here, because the layout below may move it.
    m_entries.push_back({control, control->geometry(), edges});
    layout(m_parent->size());
}

bool Anchors::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_parent && event->type() == QEvent::Resize)
        layout(m_parent->size());
    return QObject::eventFilter(watched, event);
}

void Anchors::layout(QSize parentSize)
{
    // Designed 400 wide and now 500, dw is 100: a control at x 300 moves to 400.
    const int dw = parentSize.width() - m_designSize.width();
    const int dh = parentSize.height() - m_designSize.height();
    for (const Entry &entry : m_entries) {
        QRect rect = entry.designRect;
        if (entry.edges.testFlag(Qt::RightEdge)) {
            if (entry.edges.testFlag(Qt::LeftEdge))
                rect.setWidth(rect.width() + dw);
            else
                rect.moveLeft(rect.left() + dw);
        }
        if (entry.edges.testFlag(Qt::BottomEdge)) {
            if (entry.edges.testFlag(Qt::TopEdge))
                rect.setHeight(rect.height() + dh);
            else
                rect.moveTop(rect.top() + dh);
        }
        entry.control->setGeometry(rect);
    }
}

} // namespace ui
