#pragma once
// A line edit with an input mask whose text keeps every position: literals as
// they are and empty positions as the mask's blank mark, as the toolkit
// control it stands in for reports them. It can also be drawn flat, with a
// single-line border instead of the style's sunken frame.

#include <QLatin1StringView>
#include <QLineEdit>

namespace ui {

// Six groups of two letters or digits joined by "-", "_" marking an empty
// position: the MAC address as the units report it.
inline constexpr QLatin1StringView MacAddressInputMask{"NN-NN-NN-NN-NN-NN;_"};

class MaskedEdit final : public QLineEdit
{
    Q_OBJECT

public:
    // inputMask in QLineEdit's notation, e.g. MacAddressInputMask.
    explicit MaskedEdit(const QString &inputMask, QWidget *parent = nullptr);
    Q_DISABLE_COPY_MOVE(MaskedEdit)

    // What the edit shows, as long as the mask: "__-__-__-__-__-__" when
    // empty. Text is set as given, without change of case; QLineEdit::setText
    // places it, skipping literals that the text leaves out.
    // Hides QLineEdit::text(), which drops the empty positions.
    QString text() const;

    void setFlat(bool flat);
    bool isFlat() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_flat = false;
};

} // namespace ui
