#pragma once
// The settings dialog: asks one unit for its settings, shows the answers as
// they come in, and sends the edited settings back.

#include "link/UnitMessage.h"

#include <QDialog>

#include <chrono>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;
class TForm1;
namespace widgets {
class IpAddressEdit;
class MaskedEdit;
}

class TForm2 final : public QDialog
{
    Q_OBJECT

public:
    static constexpr QSize CLIENT_SIZE{341, 260};
    static constexpr std::chrono::milliseconds QUERY_PAUSE{50};
    static constexpr std::chrono::milliseconds SETTING_PAUSE{100};
    static constexpr int HOSTNAME_TYPING_LIMIT = 12;

    explicit TForm2(TForm1 &mainWindow, QWidget *parent = nullptr);

    // While the dialog shows, every accepted datagram comes here.
    void applyAnswer(const unitlink::ReceiveBuffer &answer);

    // Handlers, public so that tests can drive them as the toolkit would.
    void FormShow();
    void JvXPButton1Click(); // "Reload"
    void JvXPButton3Click(); // "Set Target"
    void JvXPButton4Click(); // "Cancel"
    void Timer1Timer();

    QCheckBox *DHCP = nullptr;
    QCheckBox *NTP = nullptr;
    widgets::MaskedEdit *MAC_ADDRESS = nullptr;
    widgets::IpAddressEdit *IP_ADDRESS = nullptr;
    widgets::IpAddressEdit *MASK_ADDRESS = nullptr;
    widgets::IpAddressEdit *GW_ADDRESS = nullptr;
    widgets::IpAddressEdit *NTP_ADDRESS = nullptr;
    QLineEdit *HOSTNAME = nullptr;
    QPushButton *JvXPButton3 = nullptr; // "Set Target"
    QPushButton *JvXPButton1 = nullptr; // "Reload"
    QPushButton *JvXPButton4 = nullptr; // "Cancel"
    QTimer *Timer1 = nullptr;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createControls();

    TForm1 &m_mainWindow;
};
