#pragma once
// The main window: the unit list on the left, the event log on the right,
// three buttons above them, and the two UDP endpoints through which every
// message passes.

#include "link/ListeningEndpoint.h"
#include "link/SendingEndpoint.h"
#include "shell/AppInstances.h"
#include "text/CellText.h"
#include "widgets/StringGrid.h"

#include <QWidget>

#include <memory>
#include <string>
#include <unordered_set>

class QLabel;
class QPushButton;
class TForm2;
namespace shell {
class FormStorage;
}
namespace widgets {
class Anchors;
class Canvas;
}

class TForm1 final : public QWidget
{
    Q_OBJECT

public:
    // Client size as designed, at 96 pixels per inch.
    static constexpr QSize DESIGN_CLIENT_SIZE{708, 328};

    // Creates the components and then initialises them: the listening
    // endpoint binds its port here, and a failure ends the construction.
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    // The settings dialog, which exists only after this window; datagrams are
    // delivered only once both exist.
    // Rejected: an earlier instance runs and was asked to the front; this
    // start ends without showing a window.
    shell::InstanceCheck instanceCheck() const { return m_instanceCheck; }

    void setEditDevice(TForm2 *editDevice);
    void openDeliveries();

    void ADD_LOG(const QString &unitIp, const QString &port, const QString &message);
    void SEND_UDP(const QByteArray &payload, quint8 code, quint16 port);

    // Handlers, public so that tests can drive them as the toolkit would.
    void FormShow();
    void FormResize();
    void JvXPButton1Click();
    void JvXPButton2Click();
    void JvXPButton6Click();
    void Unit_GridMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void IdUDPServer1UDPRead(const unitlink::ReceivedDatagram &datagram);
    void Unit_GridDrawCell(widgets::StringGrid &grid, int col, int row, const QRect &rect, widgets::CellStates state);
    void Log_GridDrawCell(widgets::StringGrid &grid, int col, int row, const QRect &rect, widgets::CellStates state);
    static void WriteTextAligned(widgets::Canvas &canvas, const QRect &rect, TextAlignment alignment,
                                 const QString &text);

    QPushButton *JvXPButton1 = nullptr; // "Broadcast for TORVIK"
    QPushButton *JvXPButton6 = nullptr; // "Setup Unit"
    QPushButton *JvXPButton2 = nullptr; // "clear Log"
    widgets::StringGrid *Unit_Grid = nullptr;
    widgets::StringGrid *Log_Grid = nullptr;

    unitlink::ListeningEndpoint IdUDPServer1{unitlink::LISTEN_PORT};
    unitlink::SendingEndpoint IdUDPClient1;

    // Restores the window's placement at its first show, saves it on close.
    shell::FormStorage *JvFormStorage1 = nullptr;
    // Declared last of the components: its check is the last step of the
    // initialisation.
    shell::AppInstances *JvAppInstances1 = nullptr;

    widgets::GridRect NoSelection;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void createControls();
    QLabel *makeCaptionLabel(const char *name, const QString &text, int left, int top);
    void discoveryAnswer(const std::string &senderIp, quint16 senderPort, quint16 localPort);
    void deliverDatagrams();

    TForm2 *m_editDevice = nullptr;
    widgets::Anchors *m_anchors = nullptr;
    std::unordered_set<std::string> m_listedUnits;
    QChar m_timeSeparator;
    // The log's time text, made once per second: formatting the local time
    // for every row would cost more than the rest of the row.
    qint64 m_logTimeSecond = -1;
    QString m_logTimeText;
    shell::InstanceCheck m_instanceCheck = shell::InstanceCheck::Primary;
    bool m_deliveriesOpen = false;
    bool m_delivering = false;
};
