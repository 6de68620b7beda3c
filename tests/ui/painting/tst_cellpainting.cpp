/*
 * Checks the painted pixels of the main window's two grids: where text starts, which colours a
 * cell holds, and how selection and focus change them. Each test gets a fresh window with
 * non-antialiased fonts, fills a grid either through a substitute table model or by handing
 * datagrams to the session, then grabs the viewport. A grabbed cell is compared by its set of
 * colours and by the one position at which a reference drawing of its text matches. The window
 * must be active and the fonts set before any grab, which init() sees to.
 */
#include "AppFixture.h"
#include "GridCells.h"
#include "GridPixels.h"
#include "TableTexts.h"
#include "TestDatagrams.h"
#include "core/message/UnitMessage.h"
#include "ui/widgets/CellText.h"

#include <QPushButton>

using ui::GridView;
using ui::MainWindow;
using namespace gridpixels;

namespace {

// Pens of the log's columns: gray for Time, maroon for Unit IP and Port, blue for Message. A
// selected cell keeps them, unlike the unit grid's text, which turns to the highlight text colour.
const QColor GRAY(128, 128, 128);
const QColor MAROON(128, 0, 0);
const QColor BLUE(0, 0, 255);

// Builds the datagram that puts a unit in the list: three header bytes, then the name's characters
// without the terminating zero, so "UNIT-1" gives nine bytes.
TestDatagram listUnit(const char *senderIp, const char *name)
{
    ByteVector bytes{core::OPEN_BRACE, core::MSG_DISCOVER, core::CLOSE_BRACE};
    for (const char *c = name; *c; ++c)
        bytes.push_back(std::uint8_t(*c));
    return receivedFrom(senderIp, core::UNIT_PORT, bytes);
}

} // namespace

class TestCellPainting final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup()
    {
        // The window goes first, because its grid may still be showing the model in m_texts, which
        // the view does not own.
        m_app.reset();
        m_texts.reset();
    }

    void centredTextOfWidth_data();
    void centredTextOfWidth();
    void textPlacement_data();
    void textPlacement();
    void selectedCellNotFocused_data();
    void selectedCellNotFocused();
    void clickedCellKeepsItsBackground();
    void emptyCellsShowOnlyBackground();
    void noCellHighlightedAfterARowIsAdded_data();
    void noCellHighlightedAfterARowIsAdded();

private:
    // Any name but "unit" gives the log, so a misspelt name in a data row would test the log
    // without complaint.
    GridView &grid(const QString &name) const
    {
        return name == QLatin1String("unit") ? *m_app->mainWindow->unitList : *m_app->mainWindow->eventLog;
    }
    // Read from the log's palette for both grids, so the unit grid's checks rely on the two
    // sharing these colours.
    QColor role(QPalette::ColorRole colorRole) const { return m_app->mainWindow->eventLog->palette().color(colorRole); }
    void moveFocusOutOfTheGrids() const;
    // The cell's pixels hold only its background and its text, which starts
    // where the cell's alignment puts it.
    void checkCell(GridView &grid, int col, int row, bool centred, QColor ink, QColor background) const;
    // The grid shows m_texts from now on: any text in any cell, painted as
    // the window paints that column.
    TableTexts &showTableTexts(GridView &grid)
    {
        // Widths are read before the model is swapped and put back after it, so that texts are
        // measured against the window's own column widths.
        QList<int> widths;
        for (int col = 0; col < grid.columnCount(); ++col)
            widths << grid.columnWidth(col);
        // One row with the grid's own column count, taken while the grid still has its first
        // model.
        m_texts = std::make_unique<TableTexts>(1, grid.columnCount());
        grid.setModel(m_texts.get());
        for (int col = 0; col < widths.size(); ++col)
            grid.setColumnWidth(col, widths[col]);
        return *m_texts;
    }

    // Declared before m_app, so that plain destruction also takes the window down before the
    // model, in the same order as cleanup().
    std::unique_ptr<TableTexts> m_texts;
    std::unique_ptr<AppFixture> m_app;
};

void TestCellPainting::init()
{
    m_app = std::make_unique<AppFixture>();
    // Keyboard focus needs an active window, and a widget's palette gives its active or inactive
    // colours by the same state.
    QApplication::setActiveWindow(m_app->mainWindow);
    QVERIFY(QTest::qWaitForWindowActive(m_app->mainWindow));
    useMonochromeFont(*m_app->mainWindow->unitList);
    useMonochromeFont(*m_app->mainWindow->eventLog);
}

void TestCellPainting::moveFocusOutOfTheGrids() const
{
    // A button takes the focus so that no grid cell has a focus frame, whose pixels would disturb
    // the match with the reference drawing.
    m_app->mainWindow->broadcastButton->setFocus();
    QVERIFY(m_app->mainWindow->broadcastButton->hasFocus());
}

void TestCellPainting::checkCell(GridView &grid, int col, int row, bool centred, QColor ink, QColor background) const
{
    const QImage image = cell(grabCells(grid), grid, col, row);
    const QString text = grid.cell(col, row);
    // Exactly two colours: an empty cell, a blended edge or a focus frame in a third colour fails
    // here, before the position is looked for.
    QCOMPARE(coloursIn(image), (QSet<QRgb>{background.rgb(), ink.rgb()}));
    const auto origin = textOrigin(image, text, grid.font(), ink, background);
    QVERIFY2(origin, "the text is not drawn whole at any one place");
    const int width = QFontMetrics(grid.font()).horizontalAdvance(text);
    const int cellWidth = grid.columnWidth(col);
    // The text's left edge comes from the same cellTextX() the expected alignment names; its top
    // is 2 pixels below the cell's top in either alignment.
    const int expectedX = cellTextX(0, cellWidth, width, centred ? TextAlignment::Centre : TextAlignment::Left);
    QCOMPARE(*origin, QPoint(expectedX, 2));
}

void TestCellPainting::centredTextOfWidth_data()
{
    QTest::addColumn<int>("textWidth");
    QTest::addColumn<int>("start"); // from the left edge of the 132-pixel IP cell

    // The starts follow (132 - width - 2) / 2 in integer division: 60 gives 70 / 2 = 35, 59 gives
    // 71 / 2 = 35, 140 gives -10 / 2 = -5, and 141 gives -11 / 2 = -5, where rounding down would
    // give -6.
    QTest::newRow("60 pixels") << 60 << 35;
    QTest::newRow("59 pixels: the halving rounds down") << 59 << 35;
    QTest::newRow("140 pixels: cut on both sides") << 140 << -5;
    QTest::newRow("141 pixels: -11 halves toward zero") << 141 << -5;
}

void TestCellPainting::centredTextOfWidth()
{
    QFETCH(int, textWidth);
    QFETCH(int, start);
    GridView &units = *m_app->mainWindow->unitList;
    // The starts in the data rows hold for this width alone; a changed column width stops the test
    // here instead of failing as a wrong position.
    QCOMPARE(units.columnWidth(0), 132);
    const QString text = textOfWidth(units.font(), textWidth);
    QVERIFY2(!text.isEmpty(), "no text of that width in the grid's font");
    showTableTexts(units).setText(0, 0, text);
    const QImage image = cell(grabCells(units), units, 0, 0);
    const auto origin = textOrigin(image, text, units.font(), role(QPalette::Text), role(QPalette::Base));
    QVERIFY2(origin, qPrintable(text));
    QCOMPARE(*origin, QPoint(start, 2));
}

void TestCellPainting::textPlacement_data()
{
    QTest::addColumn<QString>("gridName");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<QColor>("ink"); // invalid: the grid's text colour

    const QColor gridInk;
    QTest::newRow("unit IP centred") << "unit" << 0 << "127.0.0.2" << true << gridInk;
    QTest::newRow("unit SRC-Port centred") << "unit" << 1 << "33334" << true << gridInk;
    QTest::newRow("unit DST-Port centred") << "unit" << 2 << "33333" << true << gridInk;
    QTest::newRow("unit IP wider than its cell: cut on both sides")
        << "unit" << 0 << "255.255.255.255 255.255.255.255" << true << gridInk;
    QTest::newRow("log Time left, gray") << "log" << 0 << "09:41:07" << false << GRAY;
    QTest::newRow("log Unit IP left, maroon") << "log" << 1 << "127.0.0.2" << false << MAROON;
    QTest::newRow("log Unit IP wider than its cell: cut right") << "log" << 1 << "127.100.200.254.1" << false << MAROON;
    QTest::newRow("log Port centred, maroon") << "log" << 2 << "33334" << true << MAROON;
    QTest::newRow("log Port wider than its cell: cut on both sides")
        << "log" << 2 << "33334/33333/33334" << true << MAROON;
    QTest::newRow("log Message left, blue") << "log" << 3 << "UNIT-1" << false << BLUE;
}

void TestCellPainting::textPlacement()
{
    QFETCH(QString, gridName);
    QFETCH(int, col);
    QFETCH(QString, text);
    QFETCH(bool, centred);
    QFETCH(QColor, ink);
    GridView &target = grid(gridName);
    showTableTexts(target).setText(col, 0, text);
    checkCell(target, col, 0, centred, ink.isValid() ? ink : role(QPalette::Text), role(QPalette::Base));
    // Nothing of a cut text shows in the cells beside it.
    const QImage cells = grabCells(target);
    // The range check drops the neighbour a first or last column lacks. The other cells were given
    // no text, so a colour besides the base there would have spilled over.
    for (const int side : {col - 1, col + 1})
        if (side >= 0 && side < target.columnCount())
            QCOMPARE(coloursIn(cell(cells, target, side, 0)), QSet<QRgb>{role(QPalette::Base).rgb()});
    QCOMPARE(target.cell(col, 0), text); // painting changed nothing
}

void TestCellPainting::selectedCellNotFocused_data()
{
    QTest::addColumn<QString>("gridName");
    QTest::addColumn<int>("col");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<QColor>("ink");

    // Left invalid on purpose: the test then takes the palette's highlight text colour, which is
    // not known until the window exists.
    const QColor highlightText;
    QTest::newRow("unit IP: highlight text") << "unit" << 0 << true << highlightText;
    QTest::newRow("unit DST-Port: highlight text") << "unit" << 2 << true << highlightText;
    QTest::newRow("log Time keeps gray") << "log" << 0 << false << GRAY;
    QTest::newRow("log Unit IP keeps maroon") << "log" << 1 << false << MAROON;
    QTest::newRow("log Port keeps maroon") << "log" << 2 << true << MAROON;
    QTest::newRow("log Message keeps blue") << "log" << 3 << false << BLUE;
}

void TestCellPainting::selectedCellNotFocused()
{
    QFETCH(QString, gridName);
    QFETCH(int, col);
    QFETCH(bool, centred);
    QFETCH(QColor, ink);
    GridView &target = grid(gridName);
    TableTexts &texts = showTableTexts(target);
    for (int c = 0; c < target.columnCount(); ++c)
        texts.setText(c, 0, QStringLiteral("10.0.0.%1").arg(c));
    // The whole row is selected and the focus then moved away, so that even the first cell is
    // drawn highlighted and without a frame.
    selectCells(target, 0, 0, target.columnCount() - 1, 0);
    moveFocusOutOfTheGrids();
    checkCell(target, col, 0, centred, ink.isValid() ? ink : role(QPalette::HighlightedText),
              role(QPalette::Highlight));
}

void TestCellPainting::clickedCellKeepsItsBackground()
{
    MainWindow &form = *m_app->mainWindow;
    m_app->session->handleDatagram(listUnit("127.0.0.2", "UNIT-1"));
    GridView &units = *form.unitList;
    const QRect rect = units.cellRect(0, 0);
    QTest::mouseClick(units.viewport(), Qt::LeftButton, {}, rect.center());
    QVERIFY(units.hasFocus());
    QCOMPARE(selectedCells(units), QRect(0, 0, 1, 1));
    QCOMPARE(units.currentIndex(), units.model()->index(0, 0));

    // The clicked cell is both selected and current, yet it must show the base colour and the
    // normal text colour, with no highlight.
    const QImage image = cell(grabCells(units), units, 0, 0);
    const QRgb base = role(QPalette::Base).rgb();
    const QRgb ink = role(QPalette::Text).rgb();
    QCOMPARE(coloursIn(image), (QSet<QRgb>{base, ink}));
    // A dotted frame on the outermost pixels; the text inside it in place.
    for (int x = 1; x < image.width(); ++x)
        QVERIFY(image.pixel(x, 0) != image.pixel(x - 1, 0));
    // Neighbouring pixels must differ all along the top and left edges; with only two colours in
    // the cell, that means strict alternation.
    for (int y = 1; y < image.height(); ++y)
        QVERIFY(image.pixel(0, y) != image.pixel(0, y - 1));
    // The frame would spoil the match, so one pixel is cut off each side. Positions found in the
    // smaller image are one less both ways, which the added QPoint(1, 1) makes up for.
    const QImage inside = image.copy(image.rect().adjusted(1, 1, -1, -1));
    const QString text = units.cell(0, 0);
    const auto origin = textOrigin(inside, text, units.font(), QColor::fromRgb(ink), QColor::fromRgb(base));
    QVERIFY(origin);
    const int width = QFontMetrics(units.font()).horizontalAdvance(text);
    QCOMPARE(*origin + QPoint(1, 1), QPoint(cellTextX(0, rect.width(), width, TextAlignment::Centre), 2));
}

void TestCellPainting::emptyCellsShowOnlyBackground()
{
    MainWindow &form = *m_app->mainWindow;
    // A lone brace: a log row without a message.
    m_app->session->handleDatagram(receivedFrom("127.0.0.9", 40000, "7B"));
    // Handled second, so the brace's row stays log row 0, the one whose message cell is checked.
    m_app->session->handleDatagram(listUnit("127.0.0.2", "UNIT-1"));
    m_app->showLoggedRows();
    const QSet<QRgb> background{role(QPalette::Base).rgb()};

    GridView &log = *form.eventLog;
    const QImage logCells = grabCells(log);
    QCOMPARE(coloursIn(cell(logCells, log, 3, 0)), background);
    // Each grid ends in a blank row after its entries, and that row must be painted as plain
    // background too.
    const int trailingLogRow = log.rowCount() - 1;
    for (int col = 0; col < log.columnCount(); ++col)
        QCOMPARE(coloursIn(cell(logCells, log, col, trailingLogRow)), background);

    GridView &units = *form.unitList;
    const QImage unitCells = grabCells(units);
    for (int col = 0; col < units.columnCount(); ++col)
        QCOMPARE(coloursIn(cell(unitCells, units, col, units.rowCount() - 1)), background);
}

void TestCellPainting::noCellHighlightedAfterARowIsAdded_data()
{
    QTest::addColumn<bool>("unitListed");

    QTest::newRow("a log entry") << false;
    QTest::newRow("a unit listed (and logged)") << true;
}

void TestCellPainting::noCellHighlightedAfterARowIsAdded()
{
    QFETCH(bool, unitListed);
    MainWindow &form = *m_app->mainWindow;
    m_app->session->handleDatagram(listUnit("127.0.0.2", "UNIT-1"));
    m_app->showLoggedRows();
    // A range dragged in each grid, then the focus elsewhere: all highlighted.
    for (GridView *target : {form.unitList, form.eventLog}) {
        selectCells(*target, 0, 0, target->columnCount() - 1, target->rowCount() - 1);
        // Proves that the highlight was really there, so that its absence later means something.
        QVERIFY(coloursIn(grabCells(*target)).contains(role(QPalette::Highlight).rgb()));
    }
    moveFocusOutOfTheGrids();

    // Both datagrams add a log row, but only the first kind lists a unit. The grid checked
    // afterwards is the unit list in that case and the log in the other.
    if (unitListed)
        m_app->session->handleDatagram(listUnit("127.0.0.3", "UNIT-2"));
    else
        m_app->session->handleDatagram(receivedFrom("127.0.0.4", core::UNIT_PORT, "7B 01 7D 01"));

    m_app->showLoggedRows();
    GridView *added = unitListed ? form.unitList : form.eventLog;
    QVERIFY(added->selectsNothing());
    QVERIFY(!coloursIn(grabCells(*added)).contains(role(QPalette::Highlight).rgb()));
    // With the focus back in the grid, the first cell is current and framed,
    // and still nothing is highlighted.
    added->setFocus();
    // The grab runs pending events first, so the focus change is already in these pixels.
    const QImage cells = grabCells(*added);
    QVERIFY(!coloursIn(cells).contains(role(QPalette::Highlight).rgb()));
    // Current and selected are separate states: the first cell has the frame while the selection
    // stays empty.
    QCOMPARE(added->currentIndex(), added->model()->index(0, 0));
    QVERIFY(!added->selectionModel()->hasSelection());
    // The log's texts have colours of their own: the grid's text colour can
    // only come from the focus frame, and only in the first cell.
    if (added == form.eventLog) {
        QVERIFY(coloursIn(cell(cells, *added, 0, 0)).contains(role(QPalette::Text).rgb()));
        for (int col = 1; col < added->columnCount(); ++col)
            QVERIFY(!coloursIn(cell(cells, *added, col, 0)).contains(role(QPalette::Text).rgb()));
    }
}

QTEST_MAIN(TestCellPainting)
#include "tst_cellpainting.moc"
