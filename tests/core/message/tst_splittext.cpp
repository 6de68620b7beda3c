/*
 * Checks how splitText cuts a text at a separator and how its limit steers that. A limit of 0 cuts
 * at each separator, a positive one caps the number of pieces, and a negative one gives none. Each
 * row goes through pieces(), which turns the result into a QStringList so that a failure can be
 * shown by Qt Test.
 */
#include "core/message/SplitText.h"

#include <QStringList>
#include <QTest>

class TestSplitText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pieces_data();
    void pieces();
};

void TestSplitText::pieces_data()
{
    QTest::addColumn<QByteArray>("separator");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("address, no limit") << QByteArray(".") << QByteArray("192.168.1.20") << 0
                                       << QStringList{"192", "168", "1", "20"};
    QTest::newRow("adjacent separators give an empty piece")
        << QByteArray(".") << QByteArray("a..b") << 0 << QStringList{"a", "", "b"};
    QTest::newRow("leading separator gives an empty first piece")
        << QByteArray(".") << QByteArray(".a") << 0 << QStringList{"", "a"};
    // Ends are not treated alike: an empty piece is kept at the start and in the middle, but
    // dropped at the end.
    QTest::newRow("trailing separator gives no empty last piece")
        << QByteArray(".") << QByteArray("a.") << 0 << QStringList{"a"};
    // The last piece allowed takes the remaining text with its separators uncut, so limit 2 cuts
    // once.
    QTest::newRow("limit 2 keeps the rest whole")
        << QByteArray(".") << QByteArray("1.2.3.4") << 2 << QStringList{"1", "2.3.4"};
    QTest::newRow("limit 1 gives the whole text")
        << QByteArray(".") << QByteArray("1.2.3.4") << 1 << QStringList{"1.2.3.4"};
    QTest::newRow("limit above the count") << QByteArray(".") << QByteArray("1.2") << 5 << QStringList{"1", "2"};
    QTest::newRow("empty text") << QByteArray(".") << QByteArray() << 0 << QStringList{};
    QTest::newRow("negative limit") << QByteArray(".") << QByteArray("1.2") << -1 << QStringList{};
    QTest::newRow("empty separator: whole text") << QByteArray() << QByteArray("1.2") << 0 << QStringList{"1.2"};
    QTest::newRow("grows past 5 and 10, trimmed to 8")
        << QByteArray(".") << QByteArray("1.2.3.4.5.6.7.8") << 0 << QStringList{"1", "2", "3", "4", "5", "6", "7", "8"};
    QTest::newRow("eleven pieces") << QByteArray(",") << QByteArray("a,b,c,d,e,f,g,h,i,j,k") << 0
                                   << QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"};
    // The separator matches only as a whole: the single dash in b-c does not cut, and the closing
    // pair adds no empty piece.
    QTest::newRow("separator of two characters")
        << QByteArray("--") << QByteArray("a--b-c--") << 0 << QStringList{"a", "b-c"};
    // All six bytes are passed in, but the pieces stop at the NUL, so the .3 behind it is not
    // seen.
    QTest::newRow("text ends at a NUL") << QByteArray(".") << QByteArray("1.2\0.3", 6) << 0 << QStringList{"1", "2"};
}

void TestSplitText::pieces()
{
    QFETCH(QByteArray, separator);
    QFETCH(QByteArray, text);
    QFETCH(int, limit);
    const TextParts result
        = splitText(separator.toStdString(), std::string_view(text.constData(), std::size_t(text.size())), limit);
    QStringList pieces;
    for (const std::string &piece : result)
        pieces << QString::fromStdString(piece);
    QTEST(pieces, "expected");
}

QTEST_GUILESS_MAIN(TestSplitText)
#include "tst_splittext.moc"
