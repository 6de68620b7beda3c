/*
 * Checks a store of text cells, addressed by column and then row, by writing texts and reading
 * them back. Each test builds its own GridRows and sets the row count before filling it, so no
 * state passes between tests. Two tests also hold bytesReserved() to a figure, which binds the
 * memory use as well as the contents.
 */
#include "text/GridRows.h"

#include <QTest>

#include <array>

class TestGridRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsKeepTheirTexts();
    void replacingOneCellKeepsTheOthers();
    void rowsCutOffComeBackEmpty();
    void emptyAllKeepsTheRowCount();
    void outsideTheGridReadsEmpty();
    void manyRowsStayCompact();
};

void TestGridRows::rowsKeepTheirTexts()
{
    GridRows rows(4);
    rows.setRowCount(3);
    const std::array<std::string_view, 4> first{"12:00:00", "10.0.0.5", "4000", "UNIT-1"};
    const std::array<std::string_view, 4> second{"12:00:01", "10.0.0.7", "", ""};
    rows.setRow(0, first);
    rows.setRow(1, second);
    for (int c = 0; c < 4; ++c) {
        QCOMPARE(rows.cell(c, 0), first[std::size_t(c)]);
        QCOMPARE(rows.cell(c, 1), second[std::size_t(c)]);
        // Row 2 is counted but never filled, and must read as empty text.
        QCOMPARE(rows.cell(c, 2), std::string_view());
    }
}

void TestGridRows::replacingOneCellKeepsTheOthers()
{
    GridRows rows(3);
    rows.setRowCount(1);
    const std::array<std::string_view, 3> texts{"a", "bb", "ccc"};
    rows.setRow(0, texts);
    // Eleven characters replace two, so the new text cannot fit in the old one's place.
    rows.setCell(1, 0, "longer text");
    QCOMPARE(rows.cell(0, 0), std::string_view("a"));
    QCOMPARE(rows.cell(1, 0), std::string_view("longer text"));
    QCOMPARE(rows.cell(2, 0), std::string_view("ccc"));
}

void TestGridRows::rowsCutOffComeBackEmpty()
{
    GridRows rows(2);
    rows.setRowCount(5);
    const std::array<std::string_view, 2> texts{"x", "y"};
    for (int r = 0; r < 5; ++r)
        rows.setRow(r, texts);
    // Shrinking must drop rows 1 to 4 for good; growing again may not bring their old texts back.
    rows.setRowCount(1);
    rows.setRowCount(5);
    QCOMPARE(rows.cell(0, 0), std::string_view("x"));
    for (int r = 1; r < 5; ++r)
        QCOMPARE(rows.cell(0, r), std::string_view());
}

void TestGridRows::emptyAllKeepsTheRowCount()
{
    GridRows rows(2);
    rows.setRowCount(30);
    const std::array<std::string_view, 2> texts{"x", "y"};
    for (int r = 0; r < 30; ++r)
        rows.setRow(r, texts);
    rows.emptyAll();
    QCOMPARE(rows.rowCount(), 30);
    for (int r = 0; r < 30; ++r)
        QCOMPARE(rows.cell(1, r), std::string_view());
    // One 64-bit word per row may stay reserved, 30 * 8 = 240 bytes, so the text storage has to
    // go.
    QCOMPARE(rows.bytesReserved(), std::size_t(30 * sizeof(std::uint64_t)));
}

void TestGridRows::outsideTheGridReadsEmpty()
{
    GridRows rows(2);
    rows.setRowCount(1);
    rows.setCell(5, 0, "ignored");
    rows.setCell(0, 3, "ignored");
    QCOMPARE(rows.cell(-1, 0), std::string_view());
    QCOMPARE(rows.cell(0, -1), std::string_view());
    QCOMPARE(rows.cell(0, 1), std::string_view());
}

void TestGridRows::manyRowsStayCompact()
{
    GridRows rows(4);
    constexpr int count = 100000;
    rows.setRowCount(count);
    // 8 + 15 + 5 + 12 = 40 characters, which leaves 8 of the 48 bytes named below for the lengths.
    const std::array<std::string_view, 4> texts{"12:34:56", "192.168.100.200", "65535", "ABCDEFGHIJKL"};
    for (int r = 0; r < count; ++r)
        rows.setRow(r, texts);
    QCOMPARE(rows.cell(3, count - 1), std::string_view("ABCDEFGHIJKL"));
    // 48 bytes of text and lengths, the row's reference, and block slack.
    QVERIFY2(rows.bytesReserved() / count <= 64, qPrintable(QString::number(rows.bytesReserved() / count)));
}

QTEST_GUILESS_MAIN(TestGridRows)
#include "tst_gridrows.moc"
