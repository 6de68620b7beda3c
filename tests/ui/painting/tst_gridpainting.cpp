#include "GridPixels.h"
#include "TableTexts.h"
#include "ui/widgets/Canvas.h"
#include "ui/widgets/TextGrid.h"

#include <QTest>

#include <memory>

using ui::CellState;
using ui::CellStates;
using ui::GridRect;
using ui::NO_SELECTION;
using ui::TextGrid;
using namespace gridpixels;

namespace {

constexpr int COLUMNS = 3;
constexpr int COL_WIDTH = 60;

struct DrawCall {
    int col;
    int row;
    CellStates state;
    QColor brush;
    QColor fontColor;
};

QString cellText(int col, int row)
{
    return QStringLiteral("r%1c%2").arg(row).arg(col);
}

} // namespace

class TestGridPainting final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup() { m_grid.reset(); }

    void preparedCell_data();
    void preparedCell();
    void linesOnlyAroundFixedCells();
    void withoutDefaultDrawingThePainterDrawsAlone();
    void onlyVisibleCellsArePainted_data();
    void onlyVisibleCellsArePainted();

private:
    // A grid whose handler only records what the grid prepared, so that the
    // pixels show the grid's own steps: fill, then the text left at 2, 2.
    void makeGrid(int rows, int fixedRows);
    QColor role(QPalette::ColorRole colorRole) const { return m_grid->palette().color(colorRole); }

    TableTexts m_texts;
    std::unique_ptr<TextGrid> m_grid;
    std::vector<DrawCall> m_calls;
};

void TestGridPainting::init()
{
    makeGrid(6, 0);
    // Rows 0 to 2 filled but for one cell; rows 3 to 5 empty.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < COLUMNS; ++col)
            if (!(col == 1 && row == 1))
                m_texts.setText(col, row, cellText(col, row));
}

void TestGridPainting::makeGrid(int rows, int fixedRows)
{
    m_calls.clear();
    m_texts = TableTexts();
    m_grid = std::make_unique<TextGrid>(COLUMNS, rows, fixedRows);
    m_grid->setTexts(&m_texts);
    for (int col = 0; col < COLUMNS; ++col)
        m_grid->setColumnWidth(col, COL_WIDTH);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    m_grid->setFont(monochrome(font));
    // 108 pixels of cells: six whole rows and part of a seventh.
    m_grid->resize(COLUMNS * COL_WIDTH + 40, 110);
    m_grid->setCellPainter([this](TextGrid &grid, int col, int row, const QRect &, CellStates state) {
        const ui::Canvas &canvas = grid.canvas();
        m_calls.push_back({col, row, state, canvas.brushColor, canvas.fontColor});
    });
    m_grid->show();
    QApplication::setActiveWindow(m_grid.get());
    QVERIFY(QTest::qWaitForWindowActive(m_grid.get()));
}

void TestGridPainting::preparedCell_data()
{
    QTest::addColumn<GridRect>("selection");
    QTest::addColumn<bool>("gridFocused");
    QTest::addColumn<QPoint>("cell");
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<bool>("focusFrame");

    const GridRect one{0, 0, 0, 0};
    const GridRect range{0, 0, 2, 1};
    QTest::newRow("no selection") << NO_SELECTION << true << QPoint(0, 0) << false << false;
    QTest::newRow("current cell, grid focused: normal, framed") << one << true << QPoint(0, 0) << false << true;
    QTest::newRow("current cell, focus elsewhere: highlighted") << one << false << QPoint(0, 0) << true << false;
    QTest::newRow("rest of a focused range: highlighted") << range << true << QPoint(2, 1) << true << false;
    QTest::newRow("empty cell of a range: highlight only") << range << true << QPoint(1, 1) << true << false;
    QTest::newRow("cell outside the range") << range << true << QPoint(0, 2) << false << false;
    QTest::newRow("empty cell: background only") << NO_SELECTION << true << QPoint(1, 1) << false << false;
    QTest::newRow("empty row: background only") << NO_SELECTION << true << QPoint(2, 4) << false << false;
}

void TestGridPainting::preparedCell()
{
    QFETCH(GridRect, selection);
    QFETCH(bool, gridFocused);
    QFETCH(QPoint, cell);
    QFETCH(bool, highlighted);
    QFETCH(bool, focusFrame);

    // The selection last held by the grid must not linger in any case.
    m_grid->setSelection({0, 0, 2, 2});
    m_grid->setSelection(selection);
    if (gridFocused)
        m_grid->setFocus();
    else
        m_grid->clearFocus();
    QCOMPARE(m_grid->hasFocus(), gridFocused);
    m_calls.clear();
    const QImage cells = grabCells(*m_grid);

    const QColor background = role(highlighted ? QPalette::Highlight : QPalette::Base);
    const QColor ink = role(highlighted ? QPalette::HighlightedText : QPalette::Text);
    const auto call = std::find_if(m_calls.begin(), m_calls.end(),
                                   [&](const DrawCall &c) { return c.col == cell.x() && c.row == cell.y(); });
    QVERIFY(call != m_calls.end());
    QCOMPARE(call->brush, background);
    QCOMPARE(call->fontColor, ink);
    QCOMPARE(call->state.testFlag(CellState::Focused), focusFrame);

    const QImage image = gridpixels::cell(cells, *m_grid, cell.x(), cell.y());
    const QImage inside = image.copy(image.rect().adjusted(1, 1, -1, -1));
    const QString text = m_grid->cell(cell.x(), cell.y());
    if (text.isEmpty()) {
        QCOMPARE(coloursIn(inside), QSet<QRgb>{background.rgb()});
    } else {
        QCOMPARE(coloursIn(inside), (QSet<QRgb>{background.rgb(), ink.rgb()}));
        const auto origin = textOrigin(inside, text, m_grid->font(), ink, background);
        QVERIFY(origin);
        QCOMPARE(*origin + QPoint(1, 1), QPoint(2, 2));
    }

    // The outermost pixels: a dotted frame, every other pixel, or background.
    QList<QRgb> topEdge;
    for (int x = 0; x < image.width(); ++x)
        topEdge << image.pixel(x, 0);
    for (int x = 1; x < image.width(); ++x) {
        if (focusFrame) {
            QVERIFY(topEdge[x] == ink.rgb() || topEdge[x] == background.rgb());
            QVERIFY2(topEdge[x] != topEdge[x - 1], qPrintable(QStringLiteral("x=%1").arg(x)));
        } else {
            QCOMPARE(topEdge[x], background.rgb());
        }
    }
}

void TestGridPainting::linesOnlyAroundFixedCells()
{
    makeGrid(4, 1);
    m_texts.setText(0, 1, QStringLiteral("x"));
    const QImage cells = grabCells(*m_grid);
    const QRgb line = role(QPalette::Dark).rgb();
    const QRgb base = role(QPalette::Base).rgb();
    for (int col = 0; col < COLUMNS; ++col) {
        const QImage fixedCell = gridpixels::cell(cells, *m_grid, col, 0);
        for (int x = 0; x < fixedCell.width(); ++x)
            QCOMPARE(fixedCell.pixel(x, fixedCell.height() - 1), line);
        for (int y = 0; y < fixedCell.height(); ++y)
            QCOMPARE(fixedCell.pixel(fixedCell.width() - 1, y), line);
        // Ordinary cells touch: no line at their edges or anywhere else.
        for (int row = 2; row < m_grid->rowCount(); ++row)
            QCOMPARE(coloursIn(gridpixels::cell(cells, *m_grid, col, row)), QSet<QRgb>{base});
    }
    // Nor beyond the last column and row.
    const QRect cellsArea(0, 0, COLUMNS * COL_WIDTH, m_grid->rowCount() * TextGrid::ROW_HEIGHT);
    QCOMPARE(coloursIn(cells.copy(cellsArea.right() + 1, 0, cells.width() - cellsArea.width(), cells.height())),
             QSet<QRgb>{base});
    QCOMPARE(coloursIn(cells.copy(0, cellsArea.bottom() + 1, cells.width(), cells.height() - cellsArea.height())),
             QSet<QRgb>{base});
}

void TestGridPainting::withoutDefaultDrawingThePainterDrawsAlone()
{
    m_grid->setDefaultDrawing(false);
    m_grid->setSelection(NO_SELECTION);
    m_calls.clear();
    const QImage cells = grabCells(*m_grid);
    // The recording painter draws nothing, so a cell with text shows none;
    // the canvas is still made ready for it.
    QVERIFY(!m_grid->cell(0, 0).isEmpty());
    const QImage image = gridpixels::cell(cells, *m_grid, 0, 0);
    QCOMPARE(coloursIn(image.copy(image.rect().adjusted(1, 1, -1, -1))), QSet<QRgb>{role(QPalette::Base).rgb()});
    const auto call
        = std::find_if(m_calls.begin(), m_calls.end(), [](const DrawCall &c) { return c.col == 0 && c.row == 0; });
    QVERIFY(call != m_calls.end());
    QCOMPARE(call->fontColor, role(QPalette::Text));
}

void TestGridPainting::onlyVisibleCellsArePainted_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("topRow");

    QTest::newRow("10 rows") << 10 << 0;
    QTest::newRow("a million rows, at the top") << 1'000'000 << 0;
    QTest::newRow("a million rows, in the middle") << 1'000'000 << 500'000;
    QTest::newRow("a million rows, at the end") << 1'000'000 << 999'994;
}

void TestGridPainting::onlyVisibleCellsArePainted()
{
    QFETCH(int, rows);
    QFETCH(int, topRow);
    m_grid->setRowCount(rows);
    m_texts.setText(0, rows - 1, QStringLiteral("last"));
    m_grid->setTopRow(topRow);
    grabCells(*m_grid); // whatever repaint was pending is done now
    QCOMPARE(m_grid->topRow(), topRow);
    m_calls.clear();
    m_grid->viewport()->grab();

    // Six whole rows and the top of a seventh, each cell once.
    const int visibleRows = (m_grid->viewport()->height() + TextGrid::ROW_HEIGHT - 1) / TextGrid::ROW_HEIGHT;
    QCOMPARE(visibleRows, 7);
    QCOMPARE(int(m_calls.size()), COLUMNS * std::min(visibleRows, rows - topRow));
    for (const DrawCall &call : m_calls) {
        QVERIFY(call.row >= topRow);
        QVERIFY(call.row < topRow + visibleRows);
    }
}

QTEST_MAIN(TestGridPainting)
#include "tst_gridpainting.moc"
