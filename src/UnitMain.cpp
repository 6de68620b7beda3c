/*
 * Runs the main window: it broadcasts a discovery request, lists the units that answer, logs
 * incoming messages and opens the settings dialog for the unit clicked. Datagrams wait in the
 * listening endpoint until deliverDatagrams takes them in the event loop, one at a time, and
 * IdUDPServer1UDPRead routes each to the dialog while that is visible, otherwise to the log and
 * the unit list. setEditDevice must come before a listed unit is clicked or SEND_UDP is called,
 * and nothing is delivered before openDeliveries. Once the window has been shown, both grids end
 * in one empty row, which takes the next entry.
 */
#include "UnitMain.h"

#include "UnitEditDevice.h"
#include "link/UnitMessage.h"
#include "shell/ErrorBox.h"
#include "shell/FormStorage.h"
#include "text/Explode.h"
#include "text/LogTime.h"
#include "widgets/Anchors.h"
#include "widgets/Canvas.h"
#include "widgets/DesignFont.h"
#include "widgets/IpAddressEdit.h"
#include "widgets/MaskedEdit.h"
#include "widgets/PushButton.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QDateTime>

#include <array>
#include <chrono>

using namespace unitlink;
using shell::runHandler;

namespace {

constexpr QSize MINIMUM_CLIENT_SIZE{671, 328}; // 687 x 366 with the frame
constexpr int LOG_COLUMNS = 4;
constexpr int UNIT_COLUMNS = 3;
// The message column takes what the other three leave, less this margin.
constexpr int LOG_MESSAGE_MARGIN = 20;
// How long one delivery may hold the UI thread before it yields to the event
// loop.
constexpr std::chrono::milliseconds DELIVERY_SLICE{20};

widgets::StringGrid *makeGrid(QWidget *parent, const char *name, QRect geometry, std::initializer_list<int> widths)
{
    // Designed with two rows, the first fixed; the show step makes that one
    // ordinary empty row.
    auto *grid = new widgets::StringGrid(int(widths.size()), 2, 1, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setGeometry(geometry);
    grid->setFont(widgets::designFont("Verdana", 11));
    int col = 0;
    for (const int width : widths)
        grid->setColWidth(col++, width);
    return grid;
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QWidget(parent)
    , m_timeSeparator(localeTimeSeparator())
{
    createControls();
    // Registers this process, before the port is bound: a start that fails
    // at the binding has still been seen by the running instances.
    JvAppInstances1 = new shell::AppInstances(this);
    JvAppInstances1->setObjectName(QStringLiteral("JvAppInstances1"));
    connect(JvAppInstances1, &shell::AppInstances::activationRequested, this, [this] {
        qInfo("%s: another start asked for this window", qPrintable(shell::applicationTitle()));
        shell::AppInstances::bringToFront(*this);
    });

    // Initialisation, after every component exists, in the same order.
    IdUDPServer1.setDeliveryRequest(
        [this] { QMetaObject::invokeMethod(this, &TForm1::deliverDatagrams, Qt::QueuedConnection); });
    // Activated only after the delivery request is set, so that a datagram that arrives at once
    // can already ask for its delivery.
    IdUDPServer1.setActive(true);
    JvFormStorage1 = new shell::FormStorage(this);
    JvFormStorage1->setObjectName(QStringLiteral("JvFormStorage1"));
    JvFormStorage1->setCentredByDefault(true);
    m_instanceCheck = JvAppInstances1->check();
}

TForm1::~TForm1()
{
    // The delivery request captures this window, and members such as m_listedUnits are destroyed
    // before the endpoints, which are declared ahead of them. Both are therefore stopped here,
    // while the window is still whole.
    IdUDPClient1.setActive(false);
    IdUDPServer1.setActive(false);
}

void TForm1::createControls()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("PELLAR UDP  "));
    resize(DESIGN_CLIENT_SIZE);
    setMinimumSize(MINIMUM_CLIENT_SIZE);
    setFont(widgets::designFont("MS Sans Serif", 11));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    JvXPButton1 = widgets::makePushButton(this, "JvXPButton1", QStringLiteral("Broadcast for TORVIK"), {8, 3, 113, 46});
    JvXPButton6 = widgets::makePushButton(this, "JvXPButton6", QStringLiteral("Setup Unit"), {127, 2, 106, 47});
    // Enabled by a click on a listed unit, which puts its address in the dialog; a new broadcast
    // disables it again.
    JvXPButton6->setEnabled(false);
    JvXPButton2 = widgets::makePushButton(this, "JvXPButton2", QStringLiteral("clear Log"), {620, 48, 80, 21});
    Unit_Grid = makeGrid(this, "Unit_Grid", {8, 72, 273, 233}, {132, 58, 58});
    Log_Grid = makeGrid(this, "Log_Grid", {288, 72, 411, 233}, {57, 85, 53, 195});

    makeCaptionLabel("Label7", QStringLiteral("IP"), 16, 56);
    makeCaptionLabel("Label8", QStringLiteral("SRC-Port"), 147, 56);
    makeCaptionLabel("Label9", QStringLiteral("DST-Port"), 208, 56);
    makeCaptionLabel("Label10", QStringLiteral("Time"), 304, 56);
    makeCaptionLabel("Label11", QStringLiteral("Unit IP"), 371, 56);
    makeCaptionLabel("Label14", QStringLiteral("Port"), 448, 56);
    makeCaptionLabel("Label12", QStringLiteral("Message"), 488, 56);

    m_anchors = new widgets::Anchors(this, DESIGN_CLIENT_SIZE);
    m_anchors->anchor(JvXPButton2, Qt::RightEdge | Qt::TopEdge);
    m_anchors->anchor(Unit_Grid, Qt::LeftEdge | Qt::TopEdge | Qt::BottomEdge);
    m_anchors->anchor(Log_Grid, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);

    Unit_Grid->setOnDrawCell([this](widgets::StringGrid &grid, int col, int row, const QRect &rect,
                                    widgets::CellStates state) { Unit_GridDrawCell(grid, col, row, rect, state); });
    Log_Grid->setOnDrawCell([this](widgets::StringGrid &grid, int col, int row, const QRect &rect,
                                   widgets::CellStates state) { Log_GridDrawCell(grid, col, row, rect, state); });

    setTabOrder(Unit_Grid, JvXPButton1);
    setTabOrder(JvXPButton1, JvXPButton2);
    setTabOrder(JvXPButton2, Log_Grid);
    setTabOrder(Log_Grid, JvXPButton6);

    connect(JvXPButton1, &QPushButton::clicked, this, [this] { runHandler([this] { JvXPButton1Click(); }); });
    connect(JvXPButton2, &QPushButton::clicked, this, [this] { runHandler([this] { JvXPButton2Click(); }); });
    connect(JvXPButton6, &QPushButton::clicked, this, [this] { runHandler([this] { JvXPButton6Click(); }); });
    connect(Unit_Grid, &widgets::StringGrid::mouseUp, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) {
                runHandler([&] { Unit_GridMouseUp(button, shift, x, y); });
            });
}

QLabel *TForm1::makeCaptionLabel(const char *name, const QString &text, int left, int top)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(widgets::designFont("Arial", 11, true));
    label->move(left, top);
    label->adjustSize();
    return label;
}

void TForm1::setEditDevice(TForm2 *editDevice)
{
    m_editDevice = editDevice;
}

// A delivery request made before this point came to nothing, because deliverDatagrams returns
// while m_deliveriesOpen is false. The pass queued here, after the flag is set, picks up the
// datagrams that have waited since.
void TForm1::openDeliveries()
{
    m_deliveriesOpen = true;
    QMetaObject::invokeMethod(this, &TForm1::deliverDatagrams, Qt::QueuedConnection);
}

void TForm1::deliverDatagrams()
{
    // One delivery at a time: a nested event loop inside a handler must not
    // start another one, or datagrams would be handled out of order.
    if (!m_deliveriesOpen || m_delivering)
        return;
    // A request that arrives in a nested event loop returns above, but its datagram stays in the
    // endpoint, and the outer loop below takes it in turn.
    m_delivering = true;
    // A flood must not hold the UI thread: after a slice, the rest waits for
    // the next pass of the event loop, behind the clicks and paints that came
    // meanwhile. The order of the datagrams stays as it was.
    const auto sliceEnd = std::chrono::steady_clock::now() + DELIVERY_SLICE;
    while (auto datagram = IdUDPServer1.takeNext()) {
        runHandler([&] { IdUDPServer1UDPRead(*datagram); });
        // Tested after the handler, so a pass finishes at least the datagram it took, even when
        // that one outlasts the slice. Datagrams may still be waiting then, so the pass queues its
        // own successor.
        if (std::chrono::steady_clock::now() >= sliceEnd) {
            QMetaObject::invokeMethod(this, &TForm1::deliverDatagrams, Qt::QueuedConnection);
            break;
        }
    }
    m_delivering = false;
}

void TForm1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimized window is
    // restored. It must not reach FormShow, which would empty the log and the unit list.
    if (!event->spontaneous())
        runHandler([this] { FormShow(); });
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    runHandler([this] { FormResize(); });
}

void TForm1::FormShow()
{
    IdUDPServer1.setActive(true);
    Unit_Grid->setRowCount(1);
    // Cleared together with the grid: an address left in the set would keep its unit from being
    // listed again.
    m_listedUnits.clear();
    Log_Grid->setRowCount(1);
    // Minus one names no cell. ADD_LOG and discoveryAnswer use this value later to drop the
    // selection after they add a row.
    NoSelection = {-1, -1, -1, -1};
    Log_Grid->setSelection(NoSelection);
    Unit_Grid->setSelection(NoSelection);
    if (m_editDevice)
        m_editDevice->MAC_ADDRESS->setFlat(true);
}

void TForm1::FormResize()
{
    // At the designed width of 411, with columns of 57, 85 and 53, the message column gets 411 -
    // 57 - 85 - 53 - 20 = 196 pixels.
    Log_Grid->setColWidth(3, Log_Grid->width() - Log_Grid->ColWidth(0) - Log_Grid->ColWidth(1)
                                 - Log_Grid->ColWidth(2) - LOG_MESSAGE_MARGIN);
}

void TForm1::ADD_LOG(const QString &unitIp, const QString &port, const QString &message)
{
    // Adds the new empty row first and then fills the one before it: with one empty row the count
    // becomes 2, the entry goes to row 0 and row 1 stays empty.
    Log_Grid->setRowCount(Log_Grid->RowCount() + 1);
    const int row = Log_Grid->RowCount() - 2;
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    if (second != m_logTimeSecond) {
        m_logTimeSecond = second;
        m_logTimeText = formatLogTime(QDateTime::fromSecsSinceEpoch(second).time(), m_timeSeparator);
    }
    const std::array<QString, LOG_COLUMNS> texts{m_logTimeText, unitIp, port, message};
    Log_Grid->setRow(row, texts);
    // Counts whole rows only, as the division drops a part row. With room for 9 rows and 12 in the
    // grid the top row becomes 3, so rows 3 to 11 show and the newest entry stays in view.
    const int visibleRows = Log_Grid->height() / Log_Grid->DefaultRowHeight();
    if (Log_Grid->RowCount() > visibleRows)
        Log_Grid->setTopRow(Log_Grid->RowCount() - visibleRows);
    Log_Grid->setSelection(NoSelection);
}

void TForm1::JvXPButton2Click()
{
    // Emptied before the cut, because the row that stays must be blank for the next ADD_LOG.
    Log_Grid->emptyAllCells();
    Log_Grid->setRowCount(1);
}

void TForm1::IdUDPServer1UDPRead(const ReceivedDatagram &datagram)
{
    const ReceiveBuffer buffer(datagram.Data);
    if (!buffer.startsWithBrace())
        return;
    // While the dialog is visible it takes the whole stream, so discovery answers that arrive then
    // are neither listed nor logged.
    if (m_editDevice && m_editDevice->isVisible()) {
        m_editDevice->applyAnswer(buffer);
        return;
    }
    QString message;
    if (buffer.code() == MSG_DISCOVER) {
        message = QString::fromLatin1(buffer.unitName());
        discoveryAnswer(datagram.SenderIP, datagram.SenderPort, datagram.LocalPort);
    }
    // The Port column shows the sender's port: the one a user can match with
    // the unit.
    ADD_LOG(QString::fromStdString(datagram.SenderIP), QString::number(datagram.SenderPort), message);
}

void TForm1::JvXPButton1Click()
{
    IdUDPClient1.setActive(false);
    // Sent before the list is cleared: if the send throws, the old list and the button stay as
    // they are. No answer can slip in between, since answers are handled only from the event loop.
    IdUDPClient1.SendDatagram(std::string(BROADCAST_ADDRESS), UNIT_PORT, buildDiscovery());
    IdUDPClient1.setActive(true);
    JvXPButton6->setEnabled(false);
    Unit_Grid->emptyAllCells();
    Unit_Grid->setRowCount(1);
    m_listedUnits.clear();
}

void TForm1::discoveryAnswer(const std::string &senderIp, quint16 senderPort, quint16 localPort)
{
    // The sender's address alone decides what counts as a duplicate. A second answer from it, even
    // from another port, adds no row, and the ports of the first stay.
    if (!m_listedUnits.insert(senderIp).second)
        return;
    const int row = Unit_Grid->RowCount() - 1;
    const std::array<QString, UNIT_COLUMNS> texts{QString::fromStdString(senderIp), QString::number(senderPort),
                                                  QString::number(localPort)};
    Unit_Grid->setRow(row, texts);
    Unit_Grid->setRowCount(Unit_Grid->RowCount() + 1);
    Unit_Grid->setSelection(NoSelection);
}

void TForm1::Unit_GridMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)
{
    int col, row;
    Unit_Grid->MouseToCell(x, y, col, row);
    // A click outside the rows or on an empty cell, such as those of the last row, changes
    // nothing: the address chosen before stays, and so does the button's state.
    if (row < 0)
        return;
    if (Unit_Grid->Cells(col, row).isEmpty())
        return;
    const TSTringdynarray parts = Explode(".", Unit_Grid->Cells(0, row).toStdString(), 0);
    // Column 0 only ever holds a sender address in dotted decimal, so there
    // are always four numbers here.
    for (int index = 0; index < 4 && index < int(parts.size()); ++index)
        m_editDevice->IP_ADDRESS->setOctet(index, quint8(std::stoi(parts[std::size_t(index)])));
    JvXPButton6->setEnabled(true);
}

void TForm1::JvXPButton6Click()
{
    // exec() runs its own event loop until the dialog closes, so deliveries go on meanwhile and
    // reach the dialog.
    m_editDevice->exec();
    IdUDPServer1.setActive(true);
}

void TForm1::SEND_UDP(const QByteArray &payload, quint8 code, quint16 port)
{
    const Bytes message =
        buildMessage(code, std::span(reinterpret_cast<const std::uint8_t *>(payload.constData()),
                                     std::size_t(payload.size())));
    // The destination is whatever the dialog's address field holds at the moment of the call.
    const std::string host = m_editDevice->IP_ADDRESS->text().toStdString();
    IdUDPClient1.SendDatagram(host, port, message);
    IdUDPClient1.setActive(true);
}

void TForm1::WriteTextAligned(widgets::Canvas &canvas, const QRect &rect, TextAlignment alignment, const QString &text)
{
    // QRect::right() is one less than left plus width: for a cell at 57 with a width of 85 it
    // gives 141, while the sum here is 142, the edge itself.
    const int right = rect.left() + rect.width();
    const int x = cellTextX(rect.left(), right, canvas.TextWidth(text), alignment);
    canvas.TextRect(rect, x, cellTextY(rect.top()), text);
}

void TForm1::Unit_GridDrawCell(widgets::StringGrid &grid, int col, int row, const QRect &rect, widgets::CellStates)
{
    WriteTextAligned(grid.CurrentCanvas(), rect, TextAlignment::Centre, grid.Cells(col, row));
}

void TForm1::Log_GridDrawCell(widgets::StringGrid &grid, int col, int row, const QRect &rect, widgets::CellStates)
{
    static const QColor gray(128, 128, 128), maroon(128, 0, 0), blue(0, 0, 255);
    widgets::Canvas &canvas = grid.CurrentCanvas();
    canvas.FontColor = col == 0 ? gray : col == 3 ? blue : maroon;
    canvas.Font.setBold(false);
    canvas.Font.setItalic(false);
    canvas.Font.setUnderline(false);
    canvas.Font.setStrikeOut(false);
    WriteTextAligned(canvas, rect, col == 2 ? TextAlignment::Centre : TextAlignment::Left, grid.Cells(col, row));
}
