#include "ui/dialog/UnitSettingsDialog.h"

#include "core/session/SharedAddress.h"
#include "core/session/UnitSession.h"
#include "ui/dialog/SendQuestion.h"
#include "ui/placement/PlacementGeometry.h"
#include "ui/shell/ErrorBox.h"
#include "ui/widgets/DesignFont.h"
#include "ui/widgets/IpAddressEdit.h"
#include "ui/widgets/MaskedEdit.h"
#include "ui/widgets/PushButton.h"
#include "ui/widgets/StyledShape.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>

namespace ui {
namespace {

const QColor PALE_YELLOW(255, 249, 206);
// The text on the pale yellow is as fixed as the yellow: the palette's text
// colour is light under a dark desktop palette, and would vanish on it.
const QColor TEXT_ON_PALE_YELLOW(0, 0, 0);
// What the address fields show until the unit has answered: a setting the
// unit did not report stands out.
const QString UNANSWERED_ADDRESS = QStringLiteral("255.255.255.255");

void fixTextOnPaleYellow(QWidget &widget)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, TEXT_ON_PALE_YELLOW);
    widget.setPalette(palette);
}

QLabel *makeLabel(QWidget *parent, const QString &text, QPoint at, const QFont &font)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    fixTextOnPaleYellow(*label);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->move(at);
    label->adjustSize();
    return label;
}

// The caption names the field for a screen reader too.
void labelField(QLabel *caption, QWidget *field)
{
    caption->setBuddy(field);
    field->setAccessibleName(caption->text());
}

// Read only, where it used to be disabled, so that it can take the focus and
// its text be copied; it keeps the disabled look.
void makeReadOnlyAsDisabled(QLineEdit &edit)
{
    edit.setReadOnly(true);
    QPalette palette = edit.palette();
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::Base, QPalette::Window, QPalette::WindowText,
                                           QPalette::Button, QPalette::Dark, QPalette::PlaceholderText})
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            palette.setColor(group, role, palette.color(QPalette::Disabled, role));
    edit.setPalette(palette);
}

IpAddressEdit *makeAddressField(QWidget *parent, const char *name, int top)
{
    auto *field = new IpAddressEdit(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setGeometry(56, top, 150, 21);
    field->setText(QStringLiteral("0.0.0.0"));
    return field;
}

// Text from a unit is shown whole, even past the typing limit. QLineEdit
// undoes only an edit that makes acceptable text unacceptable, so text set
// without the validator counts as acceptable, and typing still cannot
// lengthen it.
void showUntypedText(QLineEdit &edit, const QString &text)
{
    const QValidator *typingLimit = edit.validator();
    edit.setValidator(nullptr);
    edit.setText(text);
    edit.setValidator(typingLimit);
}

QCheckBox *makeCheckBox(QWidget *parent, const char *name, const QString &caption, int top)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(36, top, 97, 17);
    box->setFont(designFont("MS Sans Serif", 11, true));
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, PALE_YELLOW);
    palette.setColor(QPalette::WindowText, TEXT_ON_PALE_YELLOW);
    box->setPalette(palette);
    box->setAutoFillBackground(true);
    // Check boxes fill with the button colour; the pale yellow is the window's.
    box->setBackgroundRole(QPalette::Window);
    return box;
}

void showAddress(IpAddressEdit &field, const core::Octets &octets)
{
    for (std::size_t index = 0; index < octets.size(); ++index)
        field.setOctet(int(index), octets[index]);
    field.redraw();
}

} // namespace

UnitSettingsDialog::UnitSettingsDialog(core::UnitSession &session, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
{
    createControls();
    // The sender is not looked at: the dialog shows an answer from any unit,
    // as it always has, but only in its own conversation.
    connect(&m_session, &core::UnitSession::answerReceived, this, [this](const core::ItemAnswer &answer) {
        if (holdsConversation())
            runHandler([&] { showAnswer(answer); });
    });
}

UnitSettingsDialog::~UnitSettingsDialog()
{
    if (!holdsConversation())
        return;
    m_session.setSettingsOpen(false);
    m_session.releaseConversation(this);
}

bool UnitSettingsDialog::holdsConversation() const
{
    return m_session.conversationHolder() == this;
}

void UnitSettingsDialog::createControls()
{
    setObjectName(QStringLiteral("unitSettingsDialog"));
    setWindowTitle(QStringLiteral("Change Settings on PELLAR200"));
    setFixedSize(CLIENT_SIZE);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(designFont("MS Sans Serif", 11));

    auto *background = new StyledShape(this);
    background->setFillColor(PALE_YELLOW);
    background->setOutlineStyle(Qt::DotLine);
    background->setObjectName(QStringLiteral("fieldsBackground"));
    background->setGeometry(3, 5, 211, 249);

    dhcpCheck = makeCheckBox(this, "dhcpCheck", QStringLiteral("DHCP"), 21);
    ntpCheck = makeCheckBox(this, "ntpCheck", QStringLiteral("NTP"), 45);

    const QFont fieldLabelFont = designFont("MS Sans Serif", 16, true);
    QLabel *macCaption = makeLabel(this, QStringLiteral("MAC"), {8, 77}, fieldLabelFont);
    macEdit = new MaskedEdit(MacAddressInputMask, this);
    macEdit->setObjectName(QStringLiteral("macEdit"));
    macEdit->setGeometry(56, 77, 144, 24);
    macEdit->setFont(designFont("Verdana", 13));
    makeReadOnlyAsDisabled(*macEdit);
    macEdit->setFlat(true);
    labelField(macCaption, macEdit);

    QLabel *ipCaption = makeLabel(this, QStringLiteral("IP"), {8, 109}, fieldLabelFont);
    ipEdit = makeAddressField(this, "ipEdit", 109);
    labelField(ipCaption, ipEdit);
    QLabel *maskCaption = makeLabel(this, QStringLiteral("Mask"), {8, 133}, fieldLabelFont);
    netmaskEdit = makeAddressField(this, "netmaskEdit", 133);
    labelField(maskCaption, netmaskEdit);
    QLabel *gatewayCaption = makeLabel(this, QStringLiteral("GW"), {8, 157}, fieldLabelFont);
    gatewayEdit = makeAddressField(this, "gatewayEdit", 157);
    labelField(gatewayCaption, gatewayEdit);
    QLabel *ntpCaption = makeLabel(this, QStringLiteral("NTP"), {8, 181}, fieldLabelFont);
    ntpServerEdit = makeAddressField(this, "ntpServerEdit", 181);
    labelField(ntpCaption, ntpServerEdit);

    makeLabel(this, QStringLiteral("Name (max 12 Characters)"), {72, 209}, font());
    QLabel *hostNameCaption
        = makeLabel(this, QStringLiteral("Hostname"), {8, 221}, designFont("MS Sans Serif", 11, true));
    hostNameEdit = new QLineEdit(this);
    hostNameEdit->setObjectName(QStringLiteral("hostNameEdit"));
    hostNameEdit->setGeometry(68, 221, 128, 19);
    // A validator, not a maximum length: the limit is on typing only, so a
    // 13-character name from a unit still shows whole.
    hostNameEdit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^.{0,%1}$").arg(HOST_NAME_TYPING_LIMIT)), hostNameEdit));
    hostNameEdit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid palette(dark); }"));
    labelField(hostNameCaption, hostNameEdit);

    setTargetButton = makePushButton(this, "setTargetButton", QStringLiteral("Set Target"), {223, 5, 110, 21});
    reloadButton = makePushButton(this, "reloadButton", QStringLiteral("Reload"), {224, 32, 110, 21});
    cancelButton = makePushButton(this, "cancelButton", QStringLiteral("Cancel"), {223, 61, 110, 21});

    reloadTimer = new QTimer(this);
    reloadTimer->setObjectName(QStringLiteral("reloadTimer"));
    reloadTimer->setInterval(core::UnitSession::QUERY_PAUSE);
    reloadTimer->setSingleShot(true);

    setTabOrder(setTargetButton, cancelButton);
    setTabOrder(cancelButton, macEdit);
    setTabOrder(macEdit, hostNameEdit);
    setTabOrder(hostNameEdit, reloadButton);
    setTabOrder(reloadButton, dhcpCheck);
    setTabOrder(dhcpCheck, ntpCheck);
    setTabOrder(ntpCheck, ipEdit);
    setTabOrder(ipEdit, netmaskEdit);
    setTabOrder(netmaskEdit, gatewayEdit);
    setTabOrder(gatewayEdit, ntpServerEdit);

    connect(reloadButton, &QPushButton::clicked, this, [this] { runHandler([this] { reload(); }); });
    connect(setTargetButton, &QPushButton::clicked, this, [this] { runHandler([this] { sendSettings(); }); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { runHandler([this] { cancel(); }); });
    connect(reloadTimer, &QTimer::timeout, this, [this] { runHandler([this] { queryUnit(); }); });
}

void UnitSettingsDialog::setVisible(bool visible)
{
    if (visible && !isVisible()) {
        // It shows only while nobody else talks to the units: their answers
        // would fill its fields, and its messages fall between theirs.
        if (!m_session.tryHoldConversation(this))
            return;
        // Centred on the screen, not over the main window.
        centreOnPrimaryScreen(*this);
    }
    QDialog::setVisible(visible);
    if (!holdsConversation())
        return;
    // Answers come here exactly while the dialog shows.
    m_session.setSettingsOpen(isVisible());
    if (!isVisible())
        m_session.releaseConversation(this);
}

int UnitSettingsDialog::exec()
{
    if (!m_session.tryHoldConversation(this))
        return Rejected;
    return QDialog::exec();
}

void UnitSettingsDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each showing reads the unit anew, once the dialog has been drawn.
    if (!event->spontaneous())
        reloadTimer->start();
}

void UnitSettingsDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog would close on Escape; here Escape, like Enter, does nothing.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void UnitSettingsDialog::setTarget(const core::ListedUnit &unit)
{
    showAddress(*ipEdit, unit.address.octets());
    m_targetInterface = unit.interfaceIndex;
    m_pickedAddress = unit.address;
    m_pickedAnswers = unit.answerCount;
}

void UnitSettingsDialog::reload()
{
    reloadButton->setEnabled(false);
    reloadTimer->start();
}

void UnitSettingsDialog::queryUnit()
{
    reloadTimer->stop();
    macEdit->setText(QString());
    netmaskEdit->setText(UNANSWERED_ADDRESS);
    gatewayEdit->setText(UNANSWERED_ADDRESS);
    ntpServerEdit->setText(UNANSWERED_ADDRESS);
    hostNameEdit->setText(QString());
    ntpCheck->setChecked(false);
    dhcpCheck->setChecked(false);
    // Once, so that the blanked fields are drawn before the queries go out;
    // answers already waiting are shown here, after the blanking.
    QCoreApplication::processEvents();
    m_session.queryUnit(targetAddress(), m_targetInterface);
    reloadButton->setEnabled(true);
}

void UnitSettingsDialog::showAnswer(const core::ItemAnswer &answer)
{
    using core::SettingItem;
    // The dialog's fields are its own, fixed: an answer about an item it
    // has no field for changes nothing.
    switch (answer.item) {
    case SettingItem::Dhcp: dhcpCheck->setChecked(std::get<bool>(answer.value)); break;
    case SettingItem::Ntp: ntpCheck->setChecked(std::get<bool>(answer.value)); break;
    case SettingItem::HostName:
        showUntypedText(*hostNameEdit, QString::fromLatin1(std::get<core::Text8>(answer.value)));
        break;
    case SettingItem::Gateway: showAddress(*gatewayEdit, std::get<core::Octets>(answer.value)); break;
    case SettingItem::Netmask: showAddress(*netmaskEdit, std::get<core::Octets>(answer.value)); break;
    case SettingItem::Ip: showAddress(*ipEdit, std::get<core::Octets>(answer.value)); break;
    case SettingItem::Mac:
        macEdit->setText(QString::fromStdString(core::formatMac(std::get<core::MacAddress>(answer.value))));
        break;
    case SettingItem::NtpServer: showAddress(*ntpServerEdit, std::get<core::Octets>(answer.value)); break;
    default: break;
    }
}

core::UnitSettings UnitSettingsDialog::shownSettings() const
{
    core::UnitSettings settings;
    settings.dhcp = dhcpCheck->isChecked();
    settings.ntp = ntpCheck->isChecked();
    settings.hostName = hostNameEdit->text().toLatin1().toStdString();
    settings.gateway = gatewayEdit->octets();
    settings.netmask = netmaskEdit->octets();
    settings.ip = ipEdit->octets();
    settings.ntpServer = ntpServerEdit->octets();
    return settings;
}

std::string UnitSettingsDialog::targetAddress() const
{
    return ipEdit->text().toStdString();
}

std::size_t UnitSettingsDialog::answersAtPickedAddress() const
{
    // Answers that came after the pick are counted too.
    const core::ListedUnit *listed = m_session.unitList().find(m_pickedAddress, m_targetInterface);
    return listed ? std::max(listed->answerCount, m_pickedAnswers) : m_pickedAnswers;
}

void UnitSettingsDialog::sendSettings()
{
    const std::size_t answers = answersAtPickedAddress();
    if (answers > 1 && !askBeforeSending(this, core::sharedAddressQuestion(answers, m_pickedAddress)))
        return;
    // No event is processed until the last message has gone, so the fields
    // cannot change in between: reading them all first sends what reading
    // each just before its message would.
    m_session.writeSettings(targetAddress(), shownSettings(), m_targetInterface);
    reject();
}

void UnitSettingsDialog::cancel()
{
    reject();
}

} // namespace ui
