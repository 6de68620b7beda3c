#include "UnitEditDevice.h"

#include "UnitMain.h"
#include "shell/ErrorBox.h"
#include "shell/PlacementGeometry.h"
#include "widgets/DesignFont.h"
#include "widgets/IpAddressEdit.h"
#include "widgets/MaskedEdit.h"
#include "widgets/PushButton.h"
#include "widgets/StyledShape.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTimer>

#include <array>
#include <thread>
#include <utility>

using namespace unitlink;
using shell::runHandler;

namespace {

const QColor PALE_YELLOW(255, 249, 206);
const QString BLANK_ADDRESS = QStringLiteral("255.255.255.255");

// The items asked for by one reload, in the order of asking.
constexpr std::array<std::uint8_t, 8> QUERIED_ITEMS{MSG_DHCP,    MSG_NTP_ENABLE, MSG_HOSTNAME, MSG_GATEWAY,
                                                    MSG_NETMASK, MSG_IP,         MSG_MAC,      MSG_NTP_SERVER};

// Waits between messages hold the UI thread on purpose: datagrams that arrive
// meanwhile wait in the queue and are handled afterwards, in order.
void blockingPause(std::chrono::milliseconds pause)
{
    std::this_thread::sleep_for(pause);
}

QLabel *makeLabel(QWidget *parent, const QString &text, QPoint at, const QFont &font)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->move(at);
    label->adjustSize();
    return label;
}

widgets::IpAddressEdit *makeAddressField(QWidget *parent, const char *name, int top)
{
    auto *field = new widgets::IpAddressEdit(parent);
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

QCheckBox *makeCheckBox(QWidget *parent, const char *name, int top)
{
    auto *box = new QCheckBox(QString::fromLatin1(name), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(36, top, 97, 17);
    box->setFont(widgets::designFont("MS Sans Serif", 11, true));
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, PALE_YELLOW);
    box->setPalette(palette);
    box->setAutoFillBackground(true);
    // Check boxes fill with the button colour; the pale yellow is the window's.
    box->setBackgroundRole(QPalette::Window);
    return box;
}

} // namespace

TForm2::TForm2(TForm1 &mainWindow, QWidget *parent)
    : QDialog(parent)
    , m_mainWindow(mainWindow)
{
    createControls();
}

void TForm2::createControls()
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Change Settings on PELLAR200"));
    setFixedSize(CLIENT_SIZE);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(widgets::designFont("MS Sans Serif", 11));

    auto *shape = new widgets::StyledShape(this);
    shape->setFillColor(PALE_YELLOW);
    shape->setOutlineStyle(Qt::DotLine);
    shape->setObjectName(QStringLiteral("Shape1"));
    shape->setGeometry(3, 5, 211, 249);

    DHCP = makeCheckBox(this, "DHCP", 21);
    NTP = makeCheckBox(this, "NTP", 45);

    const QFont fieldLabelFont = widgets::designFont("MS Sans Serif", 16, true);
    makeLabel(this, QStringLiteral("MAC"), {8, 77}, fieldLabelFont);
    MAC_ADDRESS = new widgets::MaskedEdit(widgets::MacAddressInputMask, this);
    MAC_ADDRESS->setObjectName(QStringLiteral("MAC_ADDRESS"));
    MAC_ADDRESS->setGeometry(56, 77, 144, 24);
    MAC_ADDRESS->setFont(widgets::designFont("Verdana", 13));
    MAC_ADDRESS->setEnabled(false);

    makeLabel(this, QStringLiteral("IP"), {8, 109}, fieldLabelFont);
    IP_ADDRESS = makeAddressField(this, "IP_ADDRESS", 109);
    makeLabel(this, QStringLiteral("Mask"), {8, 133}, fieldLabelFont);
    MASK_ADDRESS = makeAddressField(this, "MASK_ADDRESS", 133);
    makeLabel(this, QStringLiteral("GW"), {8, 157}, fieldLabelFont);
    GW_ADDRESS = makeAddressField(this, "GW_ADDRESS", 157);
    makeLabel(this, QStringLiteral("NTP"), {8, 181}, fieldLabelFont);
    NTP_ADDRESS = makeAddressField(this, "NTP_ADDRESS", 181);

    makeLabel(this, QStringLiteral("Name (max 12 Characters)"), {72, 209}, font());
    makeLabel(this, QStringLiteral("Hostname"), {8, 221}, widgets::designFont("MS Sans Serif", 11, true));
    HOSTNAME = new QLineEdit(this);
    HOSTNAME->setObjectName(QStringLiteral("HOSTNAME"));
    HOSTNAME->setGeometry(68, 221, 128, 19);
    // A validator, not a maximum length: the limit is on typing only, so a
    // 13-character name from a unit still shows whole.
    HOSTNAME->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^.{0,%1}$").arg(HOSTNAME_TYPING_LIMIT)), HOSTNAME));
    HOSTNAME->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid palette(dark); }"));

    JvXPButton3 = widgets::makePushButton(this, "JvXPButton3", QStringLiteral("Set Target"), {223, 5, 110, 21});
    JvXPButton1 = widgets::makePushButton(this, "JvXPButton1", QStringLiteral("Reload"), {224, 32, 110, 21});
    JvXPButton4 = widgets::makePushButton(this, "JvXPButton4", QStringLiteral("Cancel"), {223, 61, 110, 21});

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(QUERY_PAUSE);
    Timer1->setSingleShot(true);

    setTabOrder(JvXPButton3, JvXPButton4);
    setTabOrder(JvXPButton4, MAC_ADDRESS);
    setTabOrder(MAC_ADDRESS, HOSTNAME);
    setTabOrder(HOSTNAME, JvXPButton1);
    setTabOrder(JvXPButton1, DHCP);
    setTabOrder(DHCP, NTP);
    setTabOrder(NTP, IP_ADDRESS);
    setTabOrder(IP_ADDRESS, MASK_ADDRESS);
    setTabOrder(MASK_ADDRESS, GW_ADDRESS);
    setTabOrder(GW_ADDRESS, NTP_ADDRESS);

    connect(JvXPButton1, &QPushButton::clicked, this, [this] { runHandler([this] { JvXPButton1Click(); }); });
    connect(JvXPButton3, &QPushButton::clicked, this, [this] { runHandler([this] { JvXPButton3Click(); }); });
    connect(JvXPButton4, &QPushButton::clicked, this, [this] { runHandler([this] { JvXPButton4Click(); }); });
    connect(Timer1, &QTimer::timeout, this, [this] { runHandler([this] { Timer1Timer(); }); });
}

void TForm2::setVisible(bool visible)
{
    // Centred on the screen, not over the main window.
    if (visible && !isVisible())
        shell::centreOnPrimaryScreen(*this);
    QDialog::setVisible(visible);
}

void TForm2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        runHandler([this] { FormShow(); });
}

void TForm2::keyPressEvent(QKeyEvent *event)
{
    // QDialog would close on Escape; here Escape, like Enter, does nothing.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm2::FormShow()
{
    Timer1->start();
}

void TForm2::JvXPButton1Click()
{
    JvXPButton1->setEnabled(false);
    Timer1->start();
}

void TForm2::Timer1Timer()
{
    Timer1->stop();
    MAC_ADDRESS->setText(QString());
    MASK_ADDRESS->setText(BLANK_ADDRESS);
    GW_ADDRESS->setText(BLANK_ADDRESS);
    NTP_ADDRESS->setText(BLANK_ADDRESS);
    HOSTNAME->setText(QString());
    NTP->setChecked(false);
    DHCP->setChecked(false);
    // Once, so that the blanked fields are drawn before the queries go out.
    QCoreApplication::processEvents();
    for (std::size_t i = 0; i < QUERIED_ITEMS.size(); ++i) {
        if (i > 0)
            blockingPause(QUERY_PAUSE);
        m_mainWindow.SEND_UDP(QByteArray(), std::uint8_t(QUERY_OFFSET + QUERIED_ITEMS[i]), UNIT_PORT);
    }
    JvXPButton1->setEnabled(true);
}

void TForm2::applyAnswer(const ReceiveBuffer &answer)
{
    const auto setAddress = [&](widgets::IpAddressEdit *field) {
        const Octets octets = answer.address();
        for (int index = 0; index < 4; ++index)
            field->setOctet(index, octets[std::size_t(index)]);
        field->redraw();
    };
    switch (answer.code()) {
    case MSG_DHCP: DHCP->setChecked(answer.flag()); break;
    case MSG_NTP_ENABLE: NTP->setChecked(answer.flag()); break;
    case MSG_HOSTNAME: showUntypedText(*HOSTNAME, QString::fromLatin1(answer.hostName())); break;
    case MSG_GATEWAY: setAddress(GW_ADDRESS); break;
    case MSG_NETMASK: setAddress(MASK_ADDRESS); break;
    case MSG_IP: setAddress(IP_ADDRESS); break;
    case MSG_MAC: MAC_ADDRESS->setText(QString::fromStdString(answer.macText())); break;
    case MSG_NTP_SERVER: setAddress(NTP_ADDRESS); break;
    default: break;
    }
}

void TForm2::JvXPButton3Click()
{
    const std::string broadcast(BROADCAST_ADDRESS);
    const bool dhcpOn = DHCP->isChecked();
    // No event is processed until the last message has gone, so the fields
    // cannot change in between: building all seven first sends what building
    // each one just before its turn would. DHCP on is the one setting that
    // goes to the target alone.
    const std::pair<std::string, Bytes> settings[] = {
        {dhcpOn ? IP_ADDRESS->text().toStdString() : broadcast, buildFlag(MSG_DHCP, dhcpOn)},
        {broadcast, buildFlag(MSG_NTP_ENABLE, NTP->isChecked())},
        {broadcast, buildHostName(HOSTNAME->text().toLatin1().toStdString())},
        {broadcast, buildAddress(MSG_GATEWAY, GW_ADDRESS->octets())},
        {broadcast, buildAddress(MSG_NETMASK, MASK_ADDRESS->octets())},
        {broadcast, buildAddress(MSG_IP, IP_ADDRESS->octets())},
        {broadcast, buildAddress(MSG_NTP_SERVER, NTP_ADDRESS->octets())},
    };
    auto &client = m_mainWindow.IdUDPClient1;
    for (const auto &[destination, message] : settings) {
        // A socket of its own for each message: each leaves from a new port.
        client.setActive(false);
        client.SendDatagram(destination, UNIT_PORT, message);
        client.setActive(true);
        blockingPause(SETTING_PAUSE);
    }
    reject();
}

void TForm2::JvXPButton4Click()
{
    reject();
}
