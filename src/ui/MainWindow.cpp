#include "ui/MainWindow.h"

#include "core/log/LogTime.h"
#include "core/net/DroppedDatagrams.h"
#include "core/session/UnitSession.h"
#include "ui/ErrorBox.h"
#include "ui/LogMenu.h"
#include "ui/SilentDiscoveryNotice.h"
#include "ui/UnitListMenu.h"
#include "ui/UnitSettingsDialog.h"
#include "ui/WindowPlacementStore.h"
#include "ui/widgets/Anchors.h"
#include "ui/widgets/Canvas.h"
#include "ui/widgets/DesignFont.h"
#include "ui/widgets/LinkLabel.h"
#include "ui/widgets/PushButton.h"
#include "ui/widgets/TextGrid.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>

namespace ui {
namespace {

constexpr QSize MINIMUM_CLIENT_SIZE{671, 328}; // 687 x 366 with the frame
// The message column takes what the other three leave, less this margin.
constexpr int LOG_MESSAGE_MARGIN = 20;
// The group under which the placement has always been stored.
const QString PLACEMENT_KEY = QStringLiteral("Form1");

const QColor LOG_TIME_COLOUR(128, 128, 128);
const QColor LOG_SENDER_COLOUR(128, 0, 0);
const QColor LOG_MESSAGE_COLOUR(0, 0, 255);

TextGrid *makeGrid(QWidget *parent, const char *name, QRect geometry, std::initializer_list<int> widths,
                   const GridTexts &texts)
{
    // Designed with two rows, the first fixed; the show step makes that one
    // ordinary empty row.
    auto *grid = new TextGrid(int(widths.size()), 2, 1, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setGeometry(geometry);
    grid->setFont(designFont("Verdana", 11));
    int col = 0;
    for (const int width : widths)
        grid->setColumnWidth(col++, width);
    grid->setTexts(&texts);
    return grid;
}

} // namespace

MainWindow::MainWindow(core::UnitSession &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_unitTexts(session.unitList())
    , m_logTexts(session.eventLog(), core::localeTimeSeparator())
{
    createControls();
    placementStore = new WindowPlacementStore(this, PLACEMENT_KEY);
    placementStore->setObjectName(QStringLiteral("placementStore"));
    placementStore->setCentredByDefault(true);
    // The unit list's menu opens after the release has picked the unit.
    unitListMenu = new UnitListMenu(*unitList, session.unitList());
    logMenu = new LogMenu(*eventLog, session.eventLog(), core::localeTimeSeparator(),
                          [&session] { return core::droppedDatagramTotal(session.listeningEndpoint()); });
    silentDiscoveryNotice = new SilentDiscoveryNotice(*this, *unitList, session);
    setTabOrder(unitList, silentDiscoveryNotice->link);
    setTabOrder(silentDiscoveryNotice->link, broadcastButton);

    // Each grid holds its rows and one empty row after them.
    connect(&m_session, &core::UnitSession::unitListed, this, &MainWindow::showListedUnit);
    connect(&m_session, &core::UnitSession::unitListCleared, this, [this] { unitList->setRowCount(1); });
    connect(&m_session, &core::UnitSession::logRowAppended, this, &MainWindow::showLogRow);
    connect(&m_session, &core::UnitSession::eventLogCleared, this, [this] { eventLog->setRowCount(1); });
}

MainWindow::~MainWindow() = default;

UnitSettingsDialog &MainWindow::settingsDialog()
{
    // Made at the first need and then kept. Until then the pointer is null, which enableSetupUnit
    // allows for.
    if (!m_settingsDialog)
        m_settingsDialog = new UnitSettingsDialog(m_session, this);
    return *m_settingsDialog;
}

void MainWindow::createControls()
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("PELLAR UDP  "));
    resize(DESIGN_CLIENT_SIZE);
    setMinimumSize(MINIMUM_CLIENT_SIZE);
    setFont(designFont("MS Sans Serif", 11));
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);

    broadcastButton = makePushButton(this, "broadcastButton", QStringLiteral("Broadcast for TORVIK"), {8, 3, 113, 46});
    setupUnitButton = makePushButton(this, "setupUnitButton", QStringLiteral("Setup Unit"), {127, 2, 106, 47});
    setupUnitButton->setEnabled(false);
    clearLogButton = makePushButton(this, "clearLogButton", QStringLiteral("clear Log"), {620, 48, 80, 21});
    unitList = makeGrid(this, "unitList", {8, 72, 273, 233}, {132, 58, 58}, m_unitTexts);
    eventLog = makeGrid(this, "eventLog", {288, 72, 411, 233}, {57, 85, 53, 195}, m_logTexts);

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

    // Both painters draw every cell whole.
    unitList->setDefaultDrawing(false);
    eventLog->setDefaultDrawing(false);
    unitList->setCellPainter([this](TextGrid &grid, int col, int row, const QRect &rect, CellStates) {
        paintUnitCell(grid, col, row, rect);
    });
    eventLog->setCellPainter([this](TextGrid &grid, int col, int row, const QRect &rect, CellStates) {
        paintLogCell(grid, col, row, rect);
    });

    setTabOrder(unitList, broadcastButton);
    setTabOrder(broadcastButton, clearLogButton);
    setTabOrder(clearLogButton, eventLog);
    setTabOrder(eventLog, setupUnitButton);

    connect(broadcastButton, &QPushButton::clicked, this, [this] { runHandler([this] { discoverUnits(); }); });
    connect(clearLogButton, &QPushButton::clicked, this, [this] { runHandler([this] { clearLog(); }); });
    connect(setupUnitButton, &QPushButton::clicked, this, [this] { runHandler([this] { openSettings(); }); });
    connect(unitList, &TextGrid::mouseReleased, this,
            [this](Qt::MouseButton, Qt::KeyboardModifiers, QPoint at) { runHandler([&] { pickUnit(at); }); });
}

QLabel *MainWindow::makeCaptionLabel(const char *name, const QString &text, int left, int top)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(designFont("Arial", 11, true));
    label->move(left, top);
    // Measured last, since the size depends on the font and the text.
    label->adjustSize();
    return label;
}

void MainWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Those must not clear the lists; only a show by the program does.
    if (!event->spontaneous())
        runHandler([this] { resetOnShow(); });
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    runHandler([this] { fitMessageColumn(); });
}

void MainWindow::resetOnShow()
{
    m_session.ensureListening();
    m_session.clearUnitList();
    m_session.clearEventLog();
    eventLog->setSelection(NO_SELECTION);
    unitList->setSelection(NO_SELECTION);
}

void MainWindow::fitMessageColumn()
{
    eventLog->setColumnWidth(EventLogTexts::MESSAGE, eventLog->width() - eventLog->columnWidth(EventLogTexts::TIME)
                                                         - eventLog->columnWidth(EventLogTexts::SENDER)
                                                         - eventLog->columnWidth(EventLogTexts::PORT)
                                                         - LOG_MESSAGE_MARGIN);
}

void MainWindow::showListedUnit(std::size_t row)
{
    unitList->setRowCount(int(row) + 2);
    unitList->setSelection(NO_SELECTION);
}

void MainWindow::showLogRow(std::size_t row)
{
    eventLog->setRowCount(int(row) + 2);
    // The newest row stays in sight: once the rows no longer fit the grid's
    // height, the view follows the end.
    const int visibleRows = eventLog->height() / eventLog->rowHeight();
    if (eventLog->rowCount() > visibleRows)
        eventLog->setTopRow(eventLog->rowCount() - visibleRows);
    eventLog->setSelection(NO_SELECTION);
}

void MainWindow::clearLog()
{
    // The grid is not touched here; it follows through the session's eventLogCleared signal.
    m_session.clearEventLog();
}

void MainWindow::discoverUnits()
{
    m_session.discoverUnits();
    silentDiscoveryNotice->discoveryStarted();
    setupUnitButton->setEnabled(false);
}

void MainWindow::pickUnit(QPoint at)
{
    const GridCell cell = unitList->cellAt(at);
    if (cell.row < 0 || unitList->cell(cell.column, cell.row).isEmpty())
        return;
    const core::ListedUnit &unit = m_session.unitList().at(std::size_t(cell.row));
    settingsDialog().setTarget(unit);
    setupUnitButton->setEnabled(true);
}

void MainWindow::openSettings()
{
    // A reading may have begun since the click or the key was queued: then
    // the dialog does not open.
    settingsDialog().exec();
    // Reached once exec() has returned, whether the dialog was used or did not open, so the window
    // is listening again afterwards.
    m_session.ensureListening();
}

void MainWindow::drawCellText(Canvas &canvas, const QRect &rect, TextAlignment alignment, const QString &text)
{
    const int right = rect.left() + rect.width();
    // Measuring lays the text out once more: only centring needs the width.
    const int width = alignment == TextAlignment::Left ? 0 : canvas.textWidth(text);
    const int x = cellTextX(rect.left(), right, width, alignment);
    canvas.drawClippedText(rect, x, cellTextY(rect.top()), text);
}

void MainWindow::paintUnitCell(TextGrid &grid, int col, int row, const QRect &rect)
{
    drawCellText(grid.canvas(), rect, TextAlignment::Centre, grid.cell(col, row));
}

void MainWindow::paintLogCell(TextGrid &grid, int col, int row, const QRect &rect)
{
    Canvas &canvas = grid.canvas();
    canvas.fontColor = col == EventLogTexts::TIME      ? LOG_TIME_COLOUR
                       : col == EventLogTexts::MESSAGE ? LOG_MESSAGE_COLOUR
                                                       : LOG_SENDER_COLOUR;
    canvas.font.setBold(false);
    canvas.font.setItalic(false);
    canvas.font.setUnderline(false);
    canvas.font.setStrikeOut(false);
    drawCellText(canvas, rect, col == EventLogTexts::PORT ? TextAlignment::Centre : TextAlignment::Left,
                 grid.cell(col, row));
}

} // namespace ui
