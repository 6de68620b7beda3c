// The grid's cells as the delegate paints them: fill, text at the inset, the
// highlight and focus rules, and only the cells in sight asked for.

#include "GridCells.h"
#include "GridPixels.h"
#include "ui/grids/CellDelegate.h"
#include "ui/grids/GridView.h"

#include <QAbstractTableModel>
#include <QTest>

#include <memory>
#include <vector>

using ui::GridView;
using namespace gridpixels;

namespace {

constexpr int COLUMNS = 3;
constexpr int COL_WIDTH = 60;
// Rows 0 to 2 hold texts but for one cell.
constexpr int FILLED_ROWS = 3;
constexpr QPoint EMPTY_CELL{1, 1};

// Texts "r<row>c<col>", recording which cells were asked for their text: a
// cell is asked once for each time it is painted.
class RecordingTexts final : public QAbstractTableModel
{
public:
    int rows = 6;
    mutable std::vector<QPoint> asked;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : rows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : COLUMNS; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        asked.emplace_back(index.column(), index.row());
        if (index.row() >= FILLED_ROWS || QPoint(index.column(), index.row()) == EMPTY_CELL)
            return QString();
        return QStringLiteral("r%1c%2").arg(index.row()).arg(index.column());
    }
    void setRows(int count)
    {
        beginResetModel();
        rows = count;
        endResetModel();
    }
};

} // namespace

class TestGridPainting final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup()
    {
        m_grid.reset();
        m_texts.reset();
    }

    void paintedCell_data();
    void paintedCell();
    void noLinesBetweenOrAroundCells();
    void onlyVisibleCellsArePainted_data();
    void onlyVisibleCellsArePainted();

private:
    QColor role(QPalette::ColorRole colorRole) const { return m_grid->palette().color(colorRole); }

    std::unique_ptr<RecordingTexts> m_texts;
    std::unique_ptr<GridView> m_grid;
};

void TestGridPainting::init()
{
    m_texts = std::make_unique<RecordingTexts>();
    m_grid = std::make_unique<GridView>();
    m_grid->setItemDelegate(new ui::CellDelegate({}, m_grid.get()));
    m_grid->setModel(m_texts.get());
    for (int col = 0; col < COLUMNS; ++col)
        m_grid->setColumnWidth(col, COL_WIDTH);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    m_grid->setFont(monochrome(font));
    // 108 pixels of cells: six whole rows and part of a seventh.
    m_grid->resize(COLUMNS * COL_WIDTH + 40, 110);
    m_grid->show();
    QApplication::setActiveWindow(m_grid.get());
    QVERIFY(QTest::qWaitForWindowActive(m_grid.get()));
}

void TestGridPainting::paintedCell_data()
{
    QTest::addColumn<QRect>("selection"); // in cells; empty: none, and no current cell
    QTest::addColumn<bool>("gridFocused");
    QTest::addColumn<QPoint>("cell");
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<bool>("focusFrame");

    const QRect one(0, 0, 1, 1);
    const QRect range(0, 0, 3, 2);
    QTest::newRow("no selection") << QRect() << false << QPoint(0, 0) << false << false;
    QTest::newRow("current cell, grid focused: normal, framed") << one << true << QPoint(0, 0) << false << true;
    QTest::newRow("current cell, focus elsewhere: highlighted") << one << false << QPoint(0, 0) << true << false;
    QTest::newRow("rest of a focused range: highlighted") << range << true << QPoint(2, 1) << true << false;
    QTest::newRow("empty cell of a range: highlight only") << range << true << EMPTY_CELL << true << false;
    QTest::newRow("cell outside the range") << range << true << QPoint(0, 2) << false << false;
    QTest::newRow("empty cell: background only") << QRect() << false << EMPTY_CELL << false << false;
    QTest::newRow("empty row: background only") << QRect() << false << QPoint(2, 4) << false << false;
}

void TestGridPainting::paintedCell()
{
    QFETCH(QRect, selection);
    QFETCH(bool, gridFocused);
    QFETCH(QPoint, cell);
    QFETCH(bool, highlighted);
    QFETCH(bool, focusFrame);

    // The selection last held by the grid must not linger in any case.
    selectCells(*m_grid, 0, 0, 2, 2);
    if (selection.isEmpty())
        m_grid->selectNothing();
    else
        selectCells(*m_grid, selection.left(), selection.top(), selection.right(), selection.bottom());
    if (gridFocused)
        m_grid->setFocus();
    else
        m_grid->clearFocus();
    QCOMPARE(m_grid->hasFocus(), gridFocused);
    const QImage cells = grabCells(*m_grid);

    const QColor background = role(highlighted ? QPalette::Highlight : QPalette::Base);
    const QColor ink = role(highlighted ? QPalette::HighlightedText : QPalette::Text);
    const QImage image = gridpixels::cell(cells, *m_grid, cell.x(), cell.y());
    QCOMPARE(image.size(), QSize(COL_WIDTH, GridView::ROW_HEIGHT));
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

void TestGridPainting::noLinesBetweenOrAroundCells()
{
    m_grid->selectNothing();
    const QImage cells = grabCells(*m_grid);
    const QRgb base = role(QPalette::Base).rgb();
    // Ordinary cells touch: the empty rows show background alone.
    for (int col = 0; col < COLUMNS; ++col)
        for (int row = FILLED_ROWS; row < m_grid->rowCount(); ++row)
            QCOMPARE(coloursIn(gridpixels::cell(cells, *m_grid, col, row)), QSet<QRgb>{base});
    // Nor beyond the last column and row.
    const int cellsWidth = COLUMNS * COL_WIDTH;
    QCOMPARE(coloursIn(cells.copy(cellsWidth, 0, cells.width() - cellsWidth, cells.height())), QSet<QRgb>{base});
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
    m_texts->setRows(rows);
    grabCells(*m_grid); // the scroll range follows the new rows
    m_grid->scrollTo(m_texts->index(topRow, 0), QAbstractItemView::PositionAtTop);
    grabCells(*m_grid); // whatever repaint was pending is done now
    QCOMPARE(m_grid->rowAt(0), topRow);
    m_texts->asked.clear();
    m_grid->viewport()->grab();

    // Six whole rows and the top of a seventh, each cell once.
    const int visibleRows = (m_grid->viewport()->height() + GridView::ROW_HEIGHT - 1) / GridView::ROW_HEIGHT;
    QCOMPARE(visibleRows, 7);
    QCOMPARE(int(m_texts->asked.size()), COLUMNS * std::min(visibleRows, rows - topRow));
    for (const QPoint &cell : m_texts->asked) {
        QVERIFY(cell.y() >= topRow);
        QVERIFY(cell.y() < topRow + visibleRows);
    }
}

QTEST_MAIN(TestGridPainting)
#include "tst_gridpainting.moc"
