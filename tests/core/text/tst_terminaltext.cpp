// Text from outside on a terminal: nothing that moves the cursor, rings,
// retitles, reorders or hides reaches it, and two different texts stay
// different; and the strict UTF-8 reader under it.

#include "core/text/TerminalText.h"
#include "core/text/Utf8.h"

#include <QTest>

#include <string>

class TestTerminalText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void latin1_data();
    void latin1();
    void utf8_data();
    void utf8();
    void validity_data();
    void validity();
};

// Each input byte is one Latin-1 character. It comes out either as UTF-8 or as a visible escape of
// a backslash, x and two hex digits.
void TestTerminalText::latin1_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("shown");

    QTest::newRow("plain") << QByteArray("UNIT-1") << QByteArray("UNIT-1");
    QTest::newRow("ESC sequence") << QByteArray("\x1b[2J") << QByteArray("\\x1b[2J");
    QTest::newRow("BEL, CR, LF") << QByteArray("a\x07\r\n") << QByteArray("a\\x07\\x0d\\x0a");
    // The explicit length keeps the NUL and the b after it; without it the array would end at the
    // a.
    QTest::newRow("NUL kept visible") << QByteArray("a\0b", 3) << QByteArray("a\\x00b");
    QTest::newRow("C1 CSI and DEL") << QByteArray("\x9b\x7f") << QByteArray("\\x9b\\x7f");
    // The input is four visible characters, not ESC. Its backslash becomes \x5c, so the output
    // \x5cx1b cannot be confused with the \x1b that a real ESC gives.
    QTest::newRow("backslash escaped, so no name forges an escape") << QByteArray("\\x1b") << QByteArray("\\x5cx1b");
    // The bytes FC and DF become the pairs C3 BC and C3 9F.
    QTest::newRow("Latin-1 letters as UTF-8") << QByteArray("Gr\xfc\xdf") << QByteArray("Gr\xc3\xbc\xc3\x9f");
    // A host name byte like any other, yet it shows as a blank or as nothing.
    QTest::newRow("no-break space") << QByteArray("cam\xa0") << QByteArray("cam\\xa0");
    QTest::newRow("soft hyphen") << QByteArray("ca\xadm") << QByteArray("ca\\xadm");
    // These bytes lie at the edges of the escaped ranges: 9F is the last C1 control, A1 follows
    // the no-break space, and AC and AE enclose the soft hyphen AD.
    QTest::newRow("the letters beside them kept")
        << QByteArray("\x9f\xa1\xac\xae") << QByteArray("\\x9f\xc2\xa1\xc2\xac\xc2\xae");
}

void TestTerminalText::latin1()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, shown);
    std::string out;
    // The view takes its size from the array, so a NUL inside the text does not cut it short.
    core::appendTerminalLatin1(out, std::string_view(text.constData(), std::size_t(text.size())));
    QCOMPARE(QByteArray::fromStdString(out), shown);
}

void TestTerminalText::utf8_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("shown");

    QTest::newRow("plain") << QByteArray("eth0") << QByteArray("eth0");
    QTest::newRow("umlaut kept") << QByteArray("wl\xc3\xa4n0") << QByteArray("wl\xc3\xa4n0");
    QTest::newRow("ESC") << QByteArray("a\x1b]0;x\x07") << QByteArray("a\\x1b]0;x\\x07");
    // C2 9B is valid UTF-8 for U+009B and shows with a u and four digits. The bare byte 9B further
    // down shows as \x9b, so the two inputs stay different.
    QTest::newRow("C1 CSI as a code point") << QByteArray("\xc2\x9b") << QByteArray("\\u009b");
    QTest::newRow("right-to-left override") << QByteArray("a\xe2\x80\xae") << QByteArray("a\\u202e");
    QTest::newRow("marks, isolates, separators")
        << QByteArray("\xe2\x80\x8e\xe2\x80\x8f\xe2\x81\xa6\xe2\x81\xa9\xe2\x80\xa8\xe2\x80\xa9")
        << QByteArray("\\u200e\\u200f\\u2066\\u2069\\u2028\\u2029");
    QTest::newRow("lone C1 byte is not UTF-8") << QByteArray("a\x9b") << QByteArray("a\\x9b");
    // C3 announces a second byte that never comes. It is escaped by itself and the text before it
    // is kept.
    QTest::newRow("cut sequence") << QByteArray("a\xc3") << QByteArray("a\\xc3");
    // Decoded loosely, C0 AF would give 2F, a slash. The strict reader refuses the longer form and
    // both bytes are escaped one by one.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QByteArray("\\xc0\\xaf");
    // These three bytes would make U+D800, a surrogate, which UTF-8 does not allow.
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80") << QByteArray("\\xed\\xa0\\x80");
    QTest::newRow("backslash") << QByteArray("a\\b") << QByteArray("a\\x5cb");
    // Each of Unicode's invisible categories: format (Cf), line and
    // paragraph separators (Zl, Zp), spaces other than U+0020 (Zs).
    QTest::newRow("byte-order mark, Cf") << QByteArray("02-00\xef\xbb\xbf-00") << QByteArray("02-00\\ufeff-00");
    QTest::newRow("zero-width space and joiner, Cf")
        << QByteArray("a\xe2\x80\x8b\xe2\x80\x8d") << QByteArray("a\\u200b\\u200d");
    QTest::newRow("soft hyphen, Cf") << QByteArray("a\xc2\xad") << QByteArray("a\\u00ad");
    QTest::newRow("no-break space, Zs") << QByteArray("02-00\xc2\xa0") << QByteArray("02-00\\u00a0");
    QTest::newRow("ideographic and narrow spaces, Zs")
        << QByteArray("\xe3\x80\x80\xe2\x80\xaf") << QByteArray("\\u3000\\u202f");
    QTest::newRow("the plain space kept") << QByteArray("a b") << QByteArray("a b");
    // F3 A0 80 81 decodes to U+E0001. Five hex digits do not fit the four-digit form, hence the
    // capital U with eight.
    QTest::newRow("a tag character beyond U+FFFF, eight digits")
        << QByteArray("a\xf3\xa0\x80\x81") << QByteArray("a\\U000e0001");
    QTest::newRow("a letter beyond U+FFFF kept") << QByteArray("\xf0\x9f\x98\x80") << QByteArray("\xf0\x9f\x98\x80");
    // U+00A1 and U+00AC are neighbours of escaped characters, and U+2010 comes right after the
    // escaped mark U+200F, so a range one too wide would fail here.
    QTest::newRow("the letters beside them kept")
        << QByteArray("\xc2\xa1\xc2\xac\xe2\x80\x90") << QByteArray("\xc2\xa1\xc2\xac\xe2\x80\x90");
    // After a byte that is no lead, the continuation bytes have nothing to belong to and are
    // escaped singly too.
    QTest::newRow("lead bytes F8 to FF are no leads")
        << QByteArray("\xf8\x90\x80\x80\xff") << QByteArray("\\xf8\\x90\\x80\\x80\\xff");
}

void TestTerminalText::utf8()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, shown);
    QCOMPARE(
        QByteArray::fromStdString(core::terminalUtf8(std::string_view(text.constData(), std::size_t(text.size())))),
        shown);
}

// Tests the reader's verdict on whole texts, including the smallest and largest code points of
// four bytes and the values just outside.
void TestTerminalText::validity_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("valid");

    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("ASCII") << QByteArray("eth0") << true;
    QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x98\x80") << true;
    QTest::newRow("the first four-byte code point") << QByteArray("\xf0\x90\x80\x80") << true;
    QTest::newRow("the last code point, U+10FFFF") << QByteArray("\xf4\x8f\xbf\xbf") << true;
    // Their low three bits would make U+10000, U+C0000, U+100000.
    QTest::newRow("F8 is no lead byte") << QByteArray("\xf8\x90\x80\x80") << false;
    QTest::newRow("FB is no lead byte") << QByteArray("\xfb\x80\x80\x80") << false;
    QTest::newRow("FC is no lead byte") << QByteArray("\xfc\x80\x80\x80") << false;
    QTest::newRow("FF is no lead byte") << QByteArray("\xff\x80\x80\x80") << false;
    // Its low three bits are 7, which would give U+1C0000.
    QTest::newRow("F7, a lead past U+10FFFF") << QByteArray("\xf7\x80\x80\x80") << false;
    // E4 has the form of a three-byte lead, but the n after it is no continuation byte.
    QTest::newRow("Latin-1 byte") << QByteArray("wl\xe4n0") << false;
    // One step past the last code point: F4 90 80 80 would be U+110000.
    QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false;
    // The value would be 2F, which fits in one byte, so the three-byte form is refused.
    QTest::newRow("overlong three bytes") << QByteArray("\xe0\x80\xaf") << false;
}

void TestTerminalText::validity()
{
    QFETCH(QByteArray, text);
    QTEST(core::isValidUtf8(std::string_view(text.constData(), std::size_t(text.size()))), "valid");
}

QTEST_GUILESS_MAIN(TestTerminalText)
#include "tst_terminaltext.moc"
