/*
 * Checks cellTextX, which gives the x position where a cell's text starts, against a table of
 * cells and text widths. textX_data fills the table and QtTest runs textX once for each row,
 * comparing offsets from the cell's left edge. Left-aligned rows expect 2 whatever the text width.
 */
#include "ui/widgets/CellText.h"

#include <QTest>

class TestCellText final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textX_data();
    void textX();
};

void TestCellText::textX_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("textWidth");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<int>("offset");

    QTest::newRow("left: 2 in") << 0 << 132 << 60 << false << 2;
    QTest::newRow("left: wider than the cell, still 2 in") << 57 << 85 << 300 << false << 2;
    QTest::newRow("centre: 60 in 132") << 0 << 132 << 60 << true << 35;
    // The centred offsets fit (width - 2 - textWidth) / 2 in integer division: 132 - 2 - 59 = 71,
    // halved to 35, the same as for 60.
    QTest::newRow("centre: 59 in 132, halving rounds down") << 0 << 132 << 59 << true << 35;
    QTest::newRow("centre: 60 in 132, cell not at 0") << 132 << 132 << 60 << true << 35;
    QTest::newRow("centre: empty text") << 0 << 132 << 0 << true << 65;
    QTest::newRow("centre: fills the cell less 2") << 0 << 132 << 130 << true << 0;
    QTest::newRow("centre: 1 over, -1 halves to 0") << 0 << 132 << 131 << true << 0;
    QTest::newRow("centre: 2 over") << 0 << 132 << 132 << true << -1;
    QTest::newRow("centre: 140 in 132") << 0 << 132 << 140 << true << -5;
    QTest::newRow("centre: 141 in 132, -11 halves toward zero") << 0 << 132 << 141 << true << -5;
    QTest::newRow("centre: port column 53, 40 wide") << 195 << 53 << 40 << true << 5;
}

void TestCellText::textX()
{
    QFETCH(int, left);
    QFETCH(int, width);
    QFETCH(int, textWidth);
    QFETCH(bool, centred);
    QFETCH(int, offset);
    const TextAlignment alignment = centred ? TextAlignment::Centre : TextAlignment::Left;
    // The function takes the right edge, not the width; subtracting left makes rows with different
    // cell positions comparable.
    QCOMPARE(cellTextX(left, left + width, textWidth, alignment) - left, offset);
}

QTEST_GUILESS_MAIN(TestCellText)
#include "tst_celltext.moc"
