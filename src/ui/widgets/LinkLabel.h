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

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void setVisible(bool visible) override;

Q_SIGNALS:
    void activated();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The rich text goes in when the label is first measured or shown:
    // laying out its document took a twentieth of the program's start, for a
    // link that shows only after a discovery nobody answered.
    void takeText() const;

    const QString m_text;
};

} // namespace ui
