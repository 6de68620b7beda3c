#pragma once
// The IPv4 address field: four octets, index 0 being the first of the dotted
// form, typed into four small parts inside one frame that looks like a single
// line edit. The field is one tab stop; ".", a third digit, Backspace and the
// arrow keys move between the parts, a pasted address fills all four, and
// Ctrl+C copies the whole address unless part of an octet is selected. A
// screen reader reads it as one text, the dotted address, its parts named
// "first octet" to "fourth octet".

#include "ui/widgets/IpAddressText.h"

#include <QString>
#include <QWidget>

namespace ui {

class IpAddressPart;

class IpAddressEdit final : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)

public:
    explicit IpAddressEdit(QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(IpAddressEdit)

    // Shows value in octet index (0 to 3; anything else throws
    // std::out_of_range). An octet that already shows value is left alone.
    void setOctet(int index, quint8 value);

    // Shows the octets read from a dotted text by octetsFromDotted: parts past
    // the fourth are ignored, missing or non-numeric parts give 0, numbers
    // above 255 give 255.
    void setText(const QString &text);

    // The dotted form of what the parts show now, typed or set, a blank part
    // counting as 0, without leading zeros.
    QString text() const;
    core::Octets octets() const;

    // Paints the field now rather than at the next pass of the event loop.
    void redraw();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // Emitted once per change of text(), whether typed, pasted or set.
    void textChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    enum class Entry { SelectAll, AtStart, AtEnd };

    void enterPart(int index, Entry entry);
    void connectPart(int index);
    void layoutParts();
    int frameWidth() const;
    int separatorWidth() const;
    bool partHasFocus() const;
    void notifyIfChanged();

    std::array<IpAddressPart *, core::OCTET_COUNT> m_parts{};
    QString m_lastText;
    bool m_settingAllParts = false;
};

} // namespace ui
