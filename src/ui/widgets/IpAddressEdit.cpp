#include "ui/widgets/IpAddressEdit.h"

#include "ui/widgets/IpAddressAccessible.h"
#include "ui/widgets/IpAddressPart.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace ui {

namespace {

constexpr int SeparatorPadding = 2;
const QString SeparatorText{OCTET_SEPARATOR};
const QString WidestOctet = QStringLiteral("888");
const std::array<const char *, core::OCTET_COUNT> PartNames{"first octet", "second octet", "third octet",
                                                            "fourth octet"};

} // namespace

IpAddressEdit::IpAddressEdit(QWidget *parent)
    : QWidget(parent)
{
    IpAddressAccessible::install();
    for (int index = 0; index < int(core::OCTET_COUNT); ++index) {
        auto *part = new IpAddressPart(this);
        part->setObjectName(QStringLiteral("octet%1").arg(index));
        part->setAccessibleName(QString::fromLatin1(PartNames[static_cast<std::size_t>(index)]));
        part->installEventFilter(this);
        // Only the first part is a tab stop, so that Tab leaves the field;
        // focusNextPrevChild sends Shift+Tab out through it as well.
        part->setFocusPolicy(index == 0 ? Qt::StrongFocus : Qt::ClickFocus);
        m_parts[static_cast<std::size_t>(index)] = part;
        connectPart(index);
    }
    // A focus proxy that is a child makes this a compound widget to
    // setTabOrder, which then keeps the four parts together.
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_parts[0]);
    setText(QStringLiteral("0.0.0.0"));
}

void IpAddressEdit::connectPart(int index)
{
    IpAddressPart *part = m_parts[static_cast<std::size_t>(index)];
    const bool hasNext = index + 1 < int(core::OCTET_COUNT);
    const bool hasPrevious = index > 0;
    connect(part, &QLineEdit::textChanged, this, &IpAddressEdit::notifyIfChanged);
    connect(part, &IpAddressPart::filled, this, [this, index, hasNext] {
        if (!hasNext)
            return;
        enterPart(index + 1, Entry::SelectAll);
        m_parts[static_cast<std::size_t>(index + 1)]->swallowNextDot();
    });
    connect(part, &IpAddressPart::dotTyped, this, [this, index, hasNext] {
        if (hasNext)
            enterPart(index + 1, Entry::SelectAll);
    });
    connect(part, &IpAddressPart::rightAtEnd, this, [this, index, hasNext] {
        if (hasNext)
            enterPart(index + 1, Entry::AtStart);
    });
    connect(part, &IpAddressPart::leftAtStart, this, [this, index, hasPrevious] {
        if (hasPrevious)
            enterPart(index - 1, Entry::AtEnd);
    });
    connect(part, &IpAddressPart::addressPasted, this, [this](const QString &address) {
        setText(address);
        enterPart(int(core::OCTET_COUNT) - 1, Entry::AtEnd);
    });
}

void IpAddressEdit::setOctet(int index, quint8 value)
{
    if (index < 0 || index >= int(core::OCTET_COUNT))
        throw std::out_of_range("IPv4 address octet index " + std::to_string(index) + " is not 0 to 3");
    IpAddressPart *part = m_parts[static_cast<std::size_t>(index)];
    const QString shown = QString::number(value);
    // Setting a line edit's text resets its cursor and selection even when
    // the text stays the same, which would disturb a user typing there.
    if (part->text() == shown)
        return;
    // The part's textChanged emits ours if the address changed; a blank part
    // set to 0 shows "0" without a signal.
    part->setText(shown);
}

void IpAddressEdit::setText(const QString &text)
{
    const core::Octets octets = octetsFromDotted(text);
    {
        // One signal for the whole address, not one per part on the way.
        const QScopedValueRollback settingAll(m_settingAllParts, true);
        for (int index = 0; index < int(core::OCTET_COUNT); ++index) {
            const auto at = static_cast<std::size_t>(index);
            m_parts[at]->setText(QString::number(octets[at]));
        }
    }
    notifyIfChanged();
}

QString IpAddressEdit::text() const
{
    core::Octets shown{};
    for (int index = 0; index < int(core::OCTET_COUNT); ++index) {
        const auto at = static_cast<std::size_t>(index);
        shown[at] = octetFromText(m_parts[at]->text());
    }
    return dottedFromOctets(shown);
}

core::Octets IpAddressEdit::octets() const
{
    return octetsFromDotted(text());
}

void IpAddressEdit::redraw()
{
    repaint();
}

void IpAddressEdit::notifyIfChanged()
{
    if (m_settingAllParts)
        return;
    QString now = text();
    if (now == m_lastText)
        return;
    m_lastText = std::move(now);
    Q_EMIT textChanged(m_lastText);
}

void IpAddressEdit::enterPart(int index, Entry entry)
{
    IpAddressPart *part = m_parts[static_cast<std::size_t>(index)];
    part->setFocus(Qt::OtherFocusReason);
    switch (entry) {
    case Entry::SelectAll: part->selectAll(); break;
    case Entry::AtStart: part->setCursorPosition(0); break;
    case Entry::AtEnd: part->setCursorPosition(static_cast<int>(part->text().size())); break;
    }
}

bool IpAddressEdit::eventFilter(QObject *watched, QEvent *event)
{
    // The focused part would copy its own octet first. Entering a part by
    // Tab selects all of it, so a whole octet selected counts as nothing
    // chosen either.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        const auto *part = qobject_cast<const IpAddressPart *>(watched);
        if (part && (!part->hasSelectedText() || part->selectedText() == part->text())) {
            QGuiApplication::clipboard()->setText(text());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool IpAddressEdit::focusNextPrevChild(bool next)
{
    // Parts 1 to 3 are no tab stops, so Shift+Tab from one of them would land
    // on part 0; leaving from part 0 takes it past the whole field instead.
    if (!next && partHasFocus() && focusWidget() != m_parts[0])
        m_parts[0]->setFocus(Qt::OtherFocusReason);
    return QWidget::focusNextPrevChild(next);
}

bool IpAddressEdit::partHasFocus() const
{
    return std::any_of(m_parts.begin(), m_parts.end(), [](const IpAddressPart *part) { return part->hasFocus(); });
}

int IpAddressEdit::frameWidth() const
{
    return style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
}

int IpAddressEdit::separatorWidth() const
{
    return fontMetrics().horizontalAdvance(SeparatorText) + 2 * SeparatorPadding;
}

void IpAddressEdit::layoutParts()
{
    const int frame = frameWidth();
    const QRect inside = rect().adjusted(frame, frame, -frame, -frame);
    const int separator = separatorWidth();
    const int partsWidth = std::max(0, inside.width() - (int(core::OCTET_COUNT) - 1) * separator);
    // Spread the pixels that do not divide evenly over the parts.
    for (int index = 0; index < int(core::OCTET_COUNT); ++index) {
        const int start = partsWidth * index / int(core::OCTET_COUNT);
        const int end = partsWidth * (index + 1) / int(core::OCTET_COUNT);
        m_parts[static_cast<std::size_t>(index)]->setGeometry(inside.left() + start + index * separator, inside.top(),
                                                              end - start, inside.height());
    }
}

void IpAddressEdit::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = frameWidth();
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (partHasFocus())
        option.state |= QStyle::State_HasFocus;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);

    painter.setPen(palette().color(QPalette::Text));
    const int separator = separatorWidth();
    for (int index = 0; index + 1 < int(core::OCTET_COUNT); ++index) {
        const QRect part = m_parts[static_cast<std::size_t>(index)]->geometry();
        painter.drawText(QRect(part.right() + 1, part.top(), separator, part.height()), Qt::AlignCenter, SeparatorText);
    }
}

void IpAddressEdit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutParts();
}

void IpAddressEdit::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        layoutParts();
}

void IpAddressEdit::mousePressEvent(QMouseEvent *event)
{
    // A click on a separator or the frame goes to the nearest part.
    int nearest = 0;
    int nearestDistance = std::numeric_limits<int>::max();
    for (int index = 0; index < int(core::OCTET_COUNT); ++index) {
        const QRect part = m_parts[static_cast<std::size_t>(index)]->geometry();
        const int x = event->position().toPoint().x();
        const int distance = x < part.left() ? part.left() - x : std::max(0, x - part.right());
        if (distance < nearestDistance) {
            nearest = index;
            nearestDistance = distance;
        }
    }
    enterPart(nearest, Entry::AtEnd);
    event->accept();
}

QSize IpAddressEdit::sizeHint() const
{
    const QSize partHint = m_parts[0]->sizeHint();
    const int partWidth = fontMetrics().horizontalAdvance(WidestOctet) + partHint.height() / 2;
    return {2 * frameWidth() + int(core::OCTET_COUNT) * partWidth + (int(core::OCTET_COUNT) - 1) * separatorWidth(),
            partHint.height() + 2 * frameWidth()};
}

QSize IpAddressEdit::minimumSizeHint() const
{
    return sizeHint();
}

} // namespace ui
