#pragma once
// The settings dialog: reads one unit's settings through the session, shows
// the answers as they come in, and sends the edited settings back.

#include "core/session/UnitList.h"
#include "core/settings/SettingTable.h"
#include "core/settings/SettingValues.h"

#include <QDialog>

#include <cstddef>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace core {
class UnitSession;
}

namespace ui {

class IpAddressEdit;
class MaskedEdit;

class UnitSettingsDialog final : public QDialog
{
    Q_OBJECT

public:
    static constexpr QSize CLIENT_SIZE{341, 260};
    static constexpr int HOST_NAME_TYPING_LIMIT = core::HOST_NAME_TYPING_LIMIT;

    explicit UnitSettingsDialog(core::UnitSession &session, QWidget *parent = nullptr);
    ~UnitSettingsDialog() override;

    // The unit the next reading asks: its address goes into the IP field, and
    // everything sent for it leaves by the interface it was heard on, even
    // when the IP field is changed to another subnet.
    void setTarget(const core::ListedUnit &unit);

    // "Reload": a new reading once the button has been disabled.
    void reload();
    // The reading itself: blank the fields, then the eight queries to the
    // address in the IP field. It holds the UI thread for about 350 ms.
    void queryUnit();
    // "Set Target": the seven setting messages with what the fields show now,
    // then the dialog closes. Where several units answered at the picked
    // unit's address, it asks first; No sends nothing and the dialog stays.
    void sendSettings();
    // "Cancel", as the close box: closes, sending nothing.
    void cancel();

    // What the fields show now, as the seven setting messages take them.
    core::UnitSettings shownSettings() const;

    QCheckBox *dhcpCheck = nullptr;
    QCheckBox *ntpCheck = nullptr;
    MaskedEdit *macEdit = nullptr;
    IpAddressEdit *ipEdit = nullptr;
    IpAddressEdit *netmaskEdit = nullptr;
    IpAddressEdit *gatewayEdit = nullptr;
    IpAddressEdit *ntpServerEdit = nullptr;
    QLineEdit *hostNameEdit = nullptr;
    QPushButton *setTargetButton = nullptr;
    QPushButton *reloadButton = nullptr;
    QPushButton *cancelButton = nullptr;
    // Starts the reading 50 ms after the dialog shows, or after "Reload".
    QTimer *reloadTimer = nullptr;

    // It shows only while it can hold the session's conversation, and holds
    // it while it shows.
    void setVisible(bool visible) override;
    // Rejected at once where it cannot show: a modal loop over a dialog that
    // stays hidden would never end.
    int exec() override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createControls();
    void showAnswer(const core::ItemAnswer &answer);
    std::string targetAddress() const;
    bool holdsConversation() const;
    std::size_t answersAtPickedAddress() const;

    core::UnitSession &m_session;
    unsigned m_targetInterface = 0;
    core::Ipv4Address m_pickedAddress;
    std::size_t m_pickedAnswers = 0; // none picked: nothing to ask
};

} // namespace ui
