/*
 * Builds the window's grids, buttons and captions and ties them to the session: clicks and keys
 * become calls on it, and its signals update the two grid models. A picked unit is copied into
 * m_picked, becomes the settings dialog's target and enables "Setup Unit". A discovery drops that
 * pick; a rediscovery keeps it in m_repick until the same unit is listed again. The controls must
 * exist before the menus, the notice and the session's connections, which use them.
 */
#include "ui/mainwindow/MainWindow.h"

#include "core/log/LogTime.h"
#include "core/net/DroppedDatagrams.h"
#include "core/session/UnitSession.h"
#include "ui/dialog/UnitSettingsDialog.h"
#include "ui/grids/CellDelegate.h"
#include "ui/grids/EventLogModel.h"
#include "ui/grids/GridView.h"
#include "ui/grids/UnitListModel.h"
#include "ui/mainwindow/LogMenu.h"
#include "ui/mainwindow/SilentDiscoveryNotice.h"
#include "ui/mainwindow/UnitListMenu.h"
#include "ui/placement/WindowPlacementStore.h"
#include "ui/shell/ErrorBox.h"
#include "ui/units/UnitsWindow.h"
#include "ui/widgets/Anchors.h"
#include "ui/widgets/DesignFont.h"
#include "ui/widgets/LinkLabel.h"
#include "ui/widgets/PushButton.h"

#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>

namespace ui {
namespace {

// Narrower than the design's 708 by 37 pixels, but just as high, so the window cannot be made
// lower than designed.
constexpr QSize MINIMUM_CLIENT_SIZE{671, 328}; // 687 x 366 with the frame
// The message column takes what the other three leave, less this margin.
constexpr int LOG_MESSAGE_MARGIN = 20;
// The group under which the placement has always been stored.
const QString PLACEMENT_KEY = QStringLiteral("Form1");

// The log's texts have fixed colours, so the cells under them have one too:
// under a dark desktop palette they would sink into a dark background.
const QColor LOG_BACKGROUND_COLOUR(255, 255, 255);
const QColor LOG_TEXT_COLOUR(0, 0, 0);
const QColor LOG_TIME_COLOUR(128, 128, 128);
const QColor LOG_SENDER_COLOUR(128, 0, 0);
const QColor LOG_MESSAGE_COLOUR(0, 0, 255);

const std::vector<ColumnLook> UNIT_COLUMN_LOOKS(UnitListModel::COLUMN_COUNT, {TextAlignment::Centre, QColor()});
// In column order: time, sender, port, message. The port shares the sender's colour but is
// centred.
const std::vector<ColumnLook> LOG_COLUMN_LOOKS{{TextAlignment::Left, LOG_TIME_COLOUR},
                                               {TextAlignment::Left, LOG_SENDER_COLOUR},
                                               {TextAlignment::Centre, LOG_SENDER_COLOUR},
                                               {TextAlignment::Left, LOG_MESSAGE_COLOUR}};

GridView *makeGrid(QWidget *parent, const char *name, const QString &accessibleName, QRect geometry,
                   std::initializer_list<int> widths, QAbstractItemModel *model, std::vector<ColumnLook> looks)
{
    auto *grid = new GridView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setAccessibleName(accessibleName);
    grid->setGeometry(geometry);
    grid->setFont(designFont("Verdana", 11));
    // A view does not own its delegate in Qt, so the grid is also made its parent, which deletes
    // it.
    grid->setItemDelegate(new CellDelegate(std::move(looks), grid));
    // The model goes in before the widths: a header without a model has no columns yet, and a
    // width set for a missing one is lost.
    grid->setModel(model);
    int col = 0;
    for (const int width : widths)
        grid->setColumnWidth(col++, width);
    return grid;
}

} // namespace

MainWindow::MainWindow(core::UnitSession &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
{
    createControls();
    placementStore = new WindowPlacementStore(this, PLACEMENT_KEY);
    placementStore->setObjectName(QStringLiteral("placementStore"));
    placementStore->setCentredByDefault(true);
    // The unit list's menu opens after the release has picked the unit.
    unitListMenu = new UnitListMenu(*unitList, session.unitList());
    // The menu gets a function, not a number, so the dropped datagrams are counted when it asks.
    // The function holds the session by reference, so the session must outlive the menu.
    logMenu = new LogMenu(*eventLog, session.eventLog(), core::localeTimeSeparator(),
                          [&session] { return core::droppedDatagramTotal(session.listeningEndpoint()); });
    silentDiscoveryNotice = new SilentDiscoveryNotice(*this, *unitList, session);
    // createControls() put the broadcast button straight after the unit list; these two calls slip
    // the link in between. The order is then unit list, link, broadcast, clear, log, setup.
    setTabOrder(unitList, silentDiscoveryNotice->link);
    setTabOrder(silentDiscoveryNotice->link, broadcastButton);
    connect(unitListMenu, &UnitListMenu::allUnitsRequested, this,
            [this] { runHandler([this] { openUnitsWindow(); }); });
    // An action that sits only in a context menu does not answer its keys, so the window needs a
    // shortcut of its own. The keys are read from the action, which keeps the menu's text and the
    // shortcut the same.
    auto *unitsShortcut = new QShortcut(unitListMenu->allUnitsAction->shortcut(), this);
    connect(unitsShortcut, &QShortcut::activated, this, [this] { runHandler([this] { openUnitsWindow(); }); });

    // Each grid holds its rows and one empty row after them.
    connect(&m_session, &core::UnitSession::unitListed, this,
            [this](std::size_t row) { runHandler([&] { showListedUnit(row); }); });
    connect(&m_session, &core::UnitSession::unitListCleared, this,
            [this] { runHandler([this] { unitListModel->listCleared(); }); });
    connect(&m_session, &core::UnitSession::logRowAppended, this,
            [this] { runHandler([this] { eventLogModel->rowAppended(); }); });
    connect(&m_session, &core::UnitSession::eventLogCleared, this,
            [this] { runHandler([this] { eventLogModel->logCleared(); }); });
    connect(eventLogModel, &EventLogModel::appendedRowsShown, this,
            [this] { runHandler([this] { showAppendedLogRows(); }); });
    connect(&m_session, &core::UnitSession::conversationHeldChanged, this, &MainWindow::enableSetupUnit);
}

// Qt would drop these connections by itself only in ~QObject, after ~QWidget has deleted the
// children. By then m_picked, which enableSetupUnit() reads, is already destroyed.
MainWindow::~MainWindow()
{
    // The dialog, a child, goes after this window's part is gone, and lets go
    // of the conversation as it goes: nothing of the session may reach this
    // window then.
    disconnect(&m_session, nullptr, this, nullptr);
}

UnitSettingsDialog &MainWindow::settingsDialog()
{
    if (!m_settingsDialog)
        m_settingsDialog = new UnitSettingsDialog(m_session, this);
    return *m_settingsDialog;
}

UnitsWindow &MainWindow::unitsWindow()
{
    if (!m_unitsWindow)
        m_unitsWindow = new UnitsWindow(
            m_session, [this] { rediscoverUnits(); }, this);
    return *m_unitsWindow;
}

void MainWindow::openUnitsWindow()
{
    UnitsWindow &window = unitsWindow();
    // Read before show(), which makes it true. Asking again for a window that is already open just
    // brings it to the front and starts no second reading.
    const bool opening = !window.isVisible();
    window.show();
    window.raise();
    window.activateWindow();
    if (opening)
        window.readAll();
}

void MainWindow::createControls()
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("PELLAR UDP  "));
    // While the window is hidden Qt holds the resize event back until the show, so
    // fitMessageColumn() does not run before eventLog exists.
    resize(DESIGN_CLIENT_SIZE);
    setMinimumSize(MINIMUM_CLIENT_SIZE);
    setFont(designFont("MS Sans Serif", 11));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    broadcastButton = makePushButton(this, "broadcastButton", QStringLiteral("Broadcast for TORVIK"), {8, 3, 113, 46});
    setupUnitButton = makePushButton(this, "setupUnitButton", QStringLiteral("Setup Unit"), {127, 2, 106, 47});
    setupUnitButton->setEnabled(false);
    clearLogButton = makePushButton(this, "clearLogButton", QStringLiteral("clear Log"), {620, 48, 80, 21});
    unitListModel = new UnitListModel(m_session.unitList(), this);
    eventLogModel = new EventLogModel(m_session.eventLog(), core::localeTimeSeparator(), this);
    unitList = makeGrid(this, "unitList", QStringLiteral("Units"), {8, 72, 273, 233}, {132, 58, 58}, unitListModel,
                        UNIT_COLUMN_LOOKS);
    eventLog = makeGrid(this, "eventLog", QStringLiteral("Event log"), {288, 72, 411, 233}, {57, 85, 53, 195},
                        eventLogModel, LOG_COLUMN_LOOKS);
    // Changes a copy of the log's palette and sets it on the log alone; the unit list keeps the
    // desktop's colours.
    QPalette logPalette = eventLog->palette();
    logPalette.setColor(QPalette::Base, LOG_BACKGROUND_COLOUR);
    logPalette.setColor(QPalette::Text, LOG_TEXT_COLOUR);
    eventLog->setPalette(logPalette);

    // The captions are placed by hand over the columns. The second unit column starts at 8 + 132 =
    // 140 and its caption at 147; the message column starts at 288 + 57 + 85 + 53 = 483 and its
    // caption at 488. A changed column width needs its captions moved too.
    makeCaptionLabel("ipCaption", QStringLiteral("IP"), 16, 56);
    makeCaptionLabel("sourcePortCaption", QStringLiteral("SRC-Port"), 147, 56);
    makeCaptionLabel("destinationPortCaption", QStringLiteral("DST-Port"), 208, 56);
    makeCaptionLabel("timeCaption", core::logColumnCaption(core::LogColumn::Time), 304, 56);
    makeCaptionLabel("unitIpCaption", core::logColumnCaption(core::LogColumn::Sender), 371, 56);
    makeCaptionLabel("portCaption", core::logColumnCaption(core::LogColumn::Port), 448, 56);
    makeCaptionLabel("messageCaption", core::logColumnCaption(core::LogColumn::Message), 488, 56);

    m_anchors = new Anchors(this, DESIGN_CLIENT_SIZE);
    m_anchors->anchor(clearLogButton, Qt::RightEdge | Qt::TopEdge);
    m_anchors->anchor(unitList, Qt::LeftEdge | Qt::TopEdge | Qt::BottomEdge);
    m_anchors->anchor(eventLog, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);

    setTabOrder(unitList, broadcastButton);
    setTabOrder(broadcastButton, clearLogButton);
    setTabOrder(clearLogButton, eventLog);
    setTabOrder(eventLog, setupUnitButton);

    connect(broadcastButton, &QPushButton::clicked, this, [this] { runHandler([this] { discoverUnits(); }); });
    connect(clearLogButton, &QPushButton::clicked, this, [this] { runHandler([this] { clearLog(); }); });
    connect(setupUnitButton, &QPushButton::clicked, this, [this] { runHandler([this] { openSettings(); }); });
    connect(unitList, &GridView::mouseReleased, this,
            [this](Qt::MouseButton, QPoint at) { runHandler([&] { pickUnit(at); }); });
    connect(unitList, &GridView::currentMovedByKey, this,
            [this](const QModelIndex &current) { runHandler([&] { pickUnitRow(current.row()); }); });
    // Connected without runHandler: setupPickedUnit() only queues the work, and the queued call
    // has its own.
    connect(unitList, &GridView::returnPressed, this, &MainWindow::setupPickedUnit);
}

QLabel *MainWindow::makeCaptionLabel(const char *name, const QString &text, int left, int top)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(designFont("Arial", 11, true));
    label->move(left, top);
    // No layout manages the captions, so each must be sized to its text here.
    label->adjustSize();
    return label;
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimized window
    // returns. It must not empty the lists; a show made by the program does.
    if (!event->spontaneous())
        runHandler([this] { resetOnShow(); });
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    runHandler([this] { fitMessageColumn(); });
}

// The clears go to the session, not to the models, which follow through the unitListCleared and
// eventLogCleared connections.
void MainWindow::resetOnShow()
{
    m_session.ensureListening();
    m_session.clearUnitList();
    m_session.clearEventLog();
    eventLog->selectNothing();
    unitList->selectNothing();
}

void MainWindow::fitMessageColumn()
{
    // At the design size this gives 411 - 57 - 85 - 53 - 20 = 196. The widths are read from the
    // grid, so a column that was resized counts as it is now.
    eventLog->setColumnWidth(EventLogModel::MESSAGE, eventLog->width() - eventLog->columnWidth(EventLogModel::TIME)
                                                         - eventLog->columnWidth(EventLogModel::SENDER)
                                                         - eventLog->columnWidth(EventLogModel::PORT)
                                                         - LOG_MESSAGE_MARGIN);
}

void MainWindow::showListedUnit(std::size_t row)
{
    // The model learns of the row first, because pickUnitRow() below asks it whether the row holds
    // a unit.
    unitListModel->unitListed(row);
    unitList->selectNothing();
    if (!m_repick || row >= m_session.unitList().size())
        return;
    const core::ListedUnit &unit = m_session.unitList().at(row);
    // The same address on another interface is a different unit. A row that does not match leaves
    // m_repick waiting for later ones.
    if (unit.address != m_repick->address || unit.interfaceIndex != m_repick->interfaceIndex)
        return;
    // Emptied before the pick, so a unit is picked again once at most for one rediscovery.
    m_repick.reset();
    pickUnitRow(int(row));
}

void MainWindow::showAppendedLogRows()
{
    // The newest row stays in sight.
    eventLog->followEnd();
    // While the user works in the log, what is selected there stays: a busy
    // network would otherwise take it away before it is copied.
    if (!eventLog->hasFocus())
        eventLog->selectNothing();
}

void MainWindow::clearLog()
{
    m_session.clearEventLog();
}

void MainWindow::discoverUnits()
{
    m_session.discoverUnits();
    // Called after the discovery has gone out, so the notice's wait is counted from then.
    silentDiscoveryNotice->discoveryStarted();
    m_picked.reset();
    m_repick.reset();
    enableSetupUnit();
}

void MainWindow::rediscoverUnits()
{
    // Copied first and stored last, since discoverUnits() empties both m_picked and m_repick. With
    // nothing picked, m_repick stays empty.
    const std::optional<core::ListedUnit> picked = m_picked;
    discoverUnits();
    m_repick = picked;
}

void MainWindow::pickUnit(QPoint at)
{
    const QModelIndex cell = unitList->indexAt(at);
    if (cell.isValid())
        pickUnitRow(cell.row());
}

void MainWindow::pickUnitRow(int row)
{
    // Turns away the empty row after the units, and also row -1 of an invalid index: cast to
    // std::size_t it is larger than any list size.
    if (!unitListModel->holdsUnit(row) || std::size_t(row) >= m_session.unitList().size())
        return;
    // A copy, so the pick does not depend on the list's rows, which a discovery starts over.
    m_picked = m_session.unitList().at(std::size_t(row));
    settingsDialog().setTarget(*m_picked);
    enableSetupUnit();
}

// The settings dialog's own conversation does not disable the button. Until the dialog is made
// m_settingsDialog is null, so a holder that is not null counts as someone else.
void MainWindow::enableSetupUnit()
{
    // While anything else talks to the units, the dialog cannot open.
    const bool othersTalk = m_session.conversationHeld() && m_session.conversationHolder() != m_settingsDialog;
    setupUnitButton->setEnabled(m_picked.has_value() && !othersTalk);
}

void MainWindow::setupPickedUnit()
{
    // The button's state is the one condition for both ways in, so Return obeys the same rules as
    // a click.
    if (!setupUnitButton->isEnabled())
        return;
    // After the key's handling has ended: the dialog runs an event loop of
    // its own.
    QMetaObject::invokeMethod(
        this, [this] { runHandler([this] { openSettings(); }); }, Qt::QueuedConnection);
}

void MainWindow::openSettings()
{
    // A reading may have begun since the click or the key was queued: then
    // the dialog does not open.
    settingsDialog().exec();
    // exec() returns once the dialog has closed, or at once if it did not open; listening is
    // ensured in both cases.
    m_session.ensureListening();
}

} // namespace ui
