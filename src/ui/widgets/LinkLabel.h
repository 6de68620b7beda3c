#pragma once
// A line of text that reads as a link and acts as a button: Tab reaches it,
// a screen reader reads its text, and a click, Return, Enter or Space
// activates it.

#include <QLabel>

namespace ui {

class LinkLabel final : public QLabel
{
    Q_OBJECT

public:
    LinkLabel(const QString &text, QWidget *parent);

Q_SIGNALS:
    void activated();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace ui
