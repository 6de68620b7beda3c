#include "ui/widgets/LinkLabel.h"

#include <QKeyEvent>

namespace ui {

LinkLabel::LinkLabel(const QString &text, QWidget *parent)
    : QLabel(parent)
    , m_text(text)
{
    setTextFormat(Qt::RichText);
    setAccessibleName(text);
    // The label takes the keys itself: a focused link inside it would want
    // a second Tab first.
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QLabel::linkActivated, this, &LinkLabel::activated);
}

QSize LinkLabel::sizeHint() const
{
    takeText();
    return QLabel::sizeHint();
}

QSize LinkLabel::minimumSizeHint() const
{
    takeText();
    return QLabel::minimumSizeHint();
}

void LinkLabel::setVisible(bool visible)
{
    if (visible)
        takeText();
    QLabel::setVisible(visible);
}

void LinkLabel::takeText() const
{
    if (!text().isEmpty())
        return;
    // Measuring is const, but what it measures is this label's own text.
    auto *self = const_cast<LinkLabel *>(this);
    self->setText(QStringLiteral("<a href=\"#\">") + m_text.toHtmlEscaped() + QStringLiteral("</a>"));
}

void LinkLabel::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: Q_EMIT activated(); return;
    default: QLabel::keyPressEvent(event);
    }
}

} // namespace ui
