// The placement record's texts and the tolerant reading of stored values,
// without a window.

#include "core/placement/PlacementRecord.h"

#include <QTest>

#include <climits>

namespace core {
// Must stand in namespace core, where QCOMPARE's argument lookup finds it; a mismatch then shows
// the four numbers instead of no values.
char *toString(const PlacementRect &rect)
{
    return QTest::toString(normalRectText(rect));
}
} // namespace core

using core::PlacementPoint;
using core::PlacementRect;
using core::ShownState;

// These two types appear as table columns, which store their values through the meta-type system.
Q_DECLARE_METATYPE(PlacementRect)
Q_DECLARE_METATYPE(ShownState)

class PlacementRecordTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each slot ending in _data fills the table for the slot it is paired with by name, so the two
    // must be renamed together.
    void showCommand_data();
    void showCommand();
    void texts_data();
    void texts();
    void wholeNumber_data();
    void wholeNumber();
    void word_data();
    void word();
    void normalRect_data();
    void normalRect();
    void minMax_data();
    void minMax();
    void integerValue_data();
    void integerValue();
    void textValue_data();
    void textValue();
};

// Just 2, 6 and 7 give Minimized and 3 gives Maximized. The other rows, including 0 and a negative
// number, end as Normal, so an unexpected stored number still yields a usable state.
void PlacementRecordTest::showCommand_data()
{
    QTest::addColumn<int>("showCommand");
    QTest::addColumn<ShownState>("expected");
    QTest::newRow("0 hidden shows normally") << 0 << ShownState::Normal;
    QTest::newRow("1 normal") << 1 << ShownState::Normal;
    QTest::newRow("2 minimized") << 2 << ShownState::Minimized;
    QTest::newRow("3 maximized") << 3 << ShownState::Maximized;
    QTest::newRow("4 shows normally") << 4 << ShownState::Normal;
    QTest::newRow("5 normal") << 5 << ShownState::Normal;
    QTest::newRow("6 minimized") << 6 << ShownState::Minimized;
    QTest::newRow("7 minimized") << 7 << ShownState::Minimized;
    QTest::newRow("8 shows normally") << 8 << ShownState::Normal;
    QTest::newRow("9 normal") << 9 << ShownState::Normal;
    QTest::newRow("10 shows normally") << 10 << ShownState::Normal;
    QTest::newRow("negative shows normally") << -2 << ShownState::Normal;
}

void PlacementRecordTest::showCommand()
{
    QFETCH(int, showCommand);
    QFETCH(ShownState, expected);
    QCOMPARE(core::shownStateFor(showCommand), expected);
}

// The functions under test run here, while the rows are being built; texts() merely compares the
// finished strings.
void PlacementRecordTest::texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The last two numbers are edges, not sizes: 120 + 724 = 844 and 80 + 366 = 446.
    QTest::newRow("outer 724 x 366 at 120,80")
        << core::normalRectText({120, 80, 844, 446}) << QStringLiteral("120,80,844,446");
    QTest::newRow("negative numbers") << core::normalRectText({-1920, -8, -1196, 358})
                                      << QStringLiteral("-1920,-8,-1196,358");
    // UNSET_POSITION is written out as -1,-1 and not left empty, so the text keeps its four words.
    QTest::newRow("unset minimized, framed maximized")
        << core::minMaxText(core::UNSET_POSITION, {-8, -8}) << QStringLiteral("-1,-1,-8,-8");
    QTest::newRow("extremes") << core::minMaxText({INT_MIN, INT_MAX}, {0, 0})
                              << QStringLiteral("-2147483648,2147483647,0,0");
    QTest::newRow("suffix 1280 x 1024") << core::resolutionSuffix({1280, 1024}) << QStringLiteral("(1280x1024)");
    // A size of zero still gives a complete suffix.
    QTest::newRow("suffix of no screen") << core::resolutionSuffix({0, 0}) << QStringLiteral("(0x0)");
}

void PlacementRecordTest::texts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

// The 0 in rows that are not numbers is a filler that is never compared.
void PlacementRecordTest::wholeNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<int>("expected");
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("negative") << "-8" << true << -8;
    QTest::newRow("plus sign") << "+12" << true << 12;
    QTest::newRow("leading zeros") << "007" << true << 7;
    QTest::newRow("largest") << "2147483647" << true << INT_MAX;
    QTest::newRow("smallest") << "-2147483648" << true << INT_MIN;
    // The value just above INT_MAX must be refused, neither wrapped to a negative number nor
    // clamped.
    QTest::newRow("one past largest") << "2147483648" << false << 0;
    QTest::newRow("one past smallest") << "-2147483649" << false << 0;
    QTest::newRow("many digits") << "99999999999999999999" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("two signs") << "--1" << false << 0;
    QTest::newRow("trailing letter") << "12a" << false << 0;
    // Blanks are not trimmed here; splitting the text into words is left to placementWord.
    QTest::newRow("leading blank") << " 12" << false << 0;
    QTest::newRow("decimal point") << "1.0" << false << 0;
    QTest::newRow("hexadecimal") << "0x10" << false << 0;
    // The character is a digit to Unicode, but only 0 to 9 count.
    QTest::newRow("other script's digit") << QStringLiteral("\u0663") << false << 0;
}

void PlacementRecordTest::wholeNumber()
{
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(int, expected);
    const std::optional<int> number = core::wholeNumber(text);
    // A mismatch leaves the test at this point, so the optional is read below only when it holds a
    // value.
    QCOMPARE(number.has_value(), isNumber);
    if (isNumber)
        QCOMPARE(*number, expected);
}

// Words are counted from 1. A word that is missing or not a whole number gives the fallback, and
// 77 occurs in none of the texts, so it cannot be mistaken for a word that was read.
void PlacementRecordTest::word_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("expected");
    // The fallback is always 77.
    QTest::newRow("first") << "120,80,844,446" << 1 << 120;
    QTest::newRow("last") << "120,80,844,446" << 4 << 446;
    QTest::newRow("beyond the last") << "120,80,844,446" << 5 << 77;
    // A run of blanks and commas acts as one separator, so the words are 120, 80 and 844, and the
    // second is 80.
    QTest::newRow("runs of blanks and commas") << "  120 ,, 80 ,844" << 2 << 80;
    QTest::newRow("leading separators count for nothing") << ",,, 5" << 1 << 5;
    QTest::newRow("blank alone separates") << "1 2 3 4" << 3 << 3;
    QTest::newRow("garbage word") << "120,x,844" << 2 << 77;
    // The broken word still takes up its place; if it were skipped, 844 would become word 2.
    QTest::newRow("garbage does not shift the others") << "120,x,844" << 3 << 844;
    // The first word is "1", a tab and "2" taken together, which is no number, hence the fallback.
    QTest::newRow("tab is no separator") << "1\t2,3" << 1 << 77;
    // "1;2" is a single broken word, which makes 3 the second one.
    QTest::newRow("semicolon is no separator") << "1;2,3" << 2 << 3;
    QTest::newRow("empty text") << "" << 1 << 77;
    QTest::newRow("only separators") << " , ," << 1 << 77;
    QTest::newRow("word 0 does not exist") << "1,2" << 0 << 77;
    QTest::newRow("negative") << "-1,-1,-8,-8" << 4 << -8;
}

void PlacementRecordTest::word()
{
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(int, expected);
    QCOMPARE(core::placementWord(text, n, 77), expected);
}

// Each of the four words falls back on its own, so one broken word does not discard the rest.
void PlacementRecordTest::normalRect_data()
{
    // The window's current rectangle is at 476,232, 724 x 366.
    QTest::addColumn<QString>("text");
    QTest::addColumn<PlacementRect>("expected");
    QTest::newRow("well formed") << "120,80,844,446" << PlacementRect{120, 80, 844, 446};
    QTest::newRow("blanks") << " 120 80 844 446 " << PlacementRect{120, 80, 844, 446};
    // The edges are neither swapped nor checked against each other at this stage.
    QTest::newRow("right not greater than left is kept") << "844,80,120,446" << PlacementRect{844, 80, 120, 446};
    // The fallbacks for right and bottom are the plain width and height, 724 and 366. They are not
    // added to the left and top that were read, which would give 844 and 446.
    QTest::newRow("missing right and bottom take width and height") << "120,80" << PlacementRect{120, 80, 724, 366};
    QTest::newRow("broken left takes the current left") << "x,80,844,446" << PlacementRect{476, 80, 844, 446};
    QTest::newRow("broken top takes the current top") << "120,y,844,446" << PlacementRect{120, 232, 844, 446};
    QTest::newRow("all broken") << "a,b,c,d" << PlacementRect{476, 232, 724, 366};
    QTest::newRow("extra words ignored") << "1,2,3,4,5,6" << PlacementRect{1, 2, 3, 4};
    // The reader hands the edges over as they are. Taking the height from them, INT_MIN - INT_MAX,
    // would overflow an int.
    QTest::newRow("damaged store: extremes read without overflow")
        << "2147483647,2147483647,2147483647,-2147483648"
        << PlacementRect{INT_MAX, INT_MAX, INT_MAX, INT_MIN};
}

void PlacementRecordTest::normalRect()
{
    QFETCH(QString, text);
    QFETCH(PlacementRect, expected);
    // The current rectangle is passed as edges, 476, 232, 1200, 598. The sums keep the size
    // visible, as 724 and 366 are what the fallback rows expect.
    QCOMPARE(core::normalRectFromText(text, {476, 232, 476 + 724, 232 + 366}), expected);
}

// PlacementRect serves here only as a holder for four numbers, which lets one comparison cover
// both positions.
void PlacementRecordTest::minMax_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<PlacementRect>("expected"); // min x, min y, max x, max y
    QTest::newRow("well formed") << "-1,-1,-8,-8" << PlacementRect{-1, -1, -8, -8};
    // Missing words become 0, not the -1 that marks an unset position, so a short text does not
    // read as unset.
    QTest::newRow("missing words are 0") << "5" << PlacementRect{5, 0, 0, 0};
    QTest::newRow("broken words are 0") << "x,2,y,4" << PlacementRect{0, 2, 0, 4};
}

void PlacementRecordTest::minMax()
{
    QFETCH(QString, text);
    QFETCH(PlacementRect, expected);
    const auto [minPosition, maxPosition] = core::minMaxFromText(text);
    // The extra parentheses keep the commas inside the braces from being taken as separators
    // between the macro's arguments.
    QCOMPARE((PlacementRect{minPosition.x, minPosition.y, maxPosition.x, maxPosition.y}), expected);
}

// A number may be held as an integer or as text. Text has to pass the same strict reading as
// wholeNumber, so " 3" gives the fallback.
void PlacementRecordTest::integerValue_data()
{
    // The fallback is always 77.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("missing") << QVariant() << 77;
    QTest::newRow("integer") << QVariant(3) << 3;
    QTest::newRow("negative integer") << QVariant(-1) << -1;
    QTest::newRow("integer held as text") << QVariant(QStringLiteral("3")) << 3;
    QTest::newRow("negative held as text") << QVariant(QStringLiteral("-1")) << -1;
    QTest::newRow("garbage text") << QVariant(QStringLiteral("three")) << 77;
    QTest::newRow("empty text") << QVariant(QString()) << 77;
    QTest::newRow("text with blanks") << QVariant(QStringLiteral(" 3")) << 77;
    // 0x100000005 is 4294967301; dropping everything above the low 32 bits leaves 5, and the
    // fallback is not used.
    QTest::newRow("64-bit number keeps its low 32 bits") << QVariant(qint64(0x1'0000'0005)) << 5;
    // QVariant could convert these bytes to 3, so the row requires the stored type to be looked at
    // before any conversion.
    QTest::newRow("bytes are no integer") << QVariant(QByteArray("3")) << 77;
}

void PlacementRecordTest::integerValue()
{
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    QCOMPARE(core::integerValue(stored, 77), expected);
}

// Only a value held as a string counts as text. QVariant would readily turn 120 into "120" and the
// bytes into a string, so a plain toString() would fail the last two rows.
void PlacementRecordTest::textValue_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing") << QVariant() << QString();
    QTest::newRow("text") << QVariant(QStringLiteral("120,80,844,446")) << QStringLiteral("120,80,844,446");
    QTest::newRow("text held as a number") << QVariant(120) << QString();
    QTest::newRow("bytes") << QVariant(QByteArray("1,2,3,4")) << QString();
}

void PlacementRecordTest::textValue()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);
    // QString treats null and empty as equal, so the rows expecting QString() accept either.
    QCOMPARE(core::textValue(stored), expected);
}

// The moc include after this line is needed because the Q_OBJECT class is declared in a source
// file and not in a header.
QTEST_GUILESS_MAIN(PlacementRecordTest)
#include "tst_placementrecord.moc"
