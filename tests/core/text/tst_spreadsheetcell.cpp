// The one rule for every cell a spreadsheet reads: control characters become
// spaces, a formula's start gets an apostrophe, even behind invisible
// characters, and the clipboard's quote; the guard comes off exactly.

#include "core/text/SpreadsheetCell.h"

#include <QTest>

class TestSpreadsheetCell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cells_data();
    void cells();
    void guardIsTakenBack_data();
    void guardIsTakenBack();
};

// Each text has two expected forms, because CSV and the clipboard share the guard and the replaced
// control characters but differ in when they quote.
void TestSpreadsheetCell::cells_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("clipboard");

    QTest::newRow("plain") << "UNIT-1" << "UNIT-1" << "UNIT-1";
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("comma quoted in CSV only") << "a,b" << "\"a,b\"" << "a,b";
    QTest::newRow("quote inside doubled in CSV only") << "say \"hi\"" << "\"say \"\"hi\"\"\"" << "say \"hi\"";
    // On the clipboard a leading quote brings on quoting: the cell is wrapped and its inner quotes
    // doubled. In the row above, where the quotes come later, the text passes unchanged.
    QTest::newRow("leading quote quoted on the clipboard")
        << "\"a\"b" << "\"\"\"a\"\"b\"" << "\"\"\"a\"\"b\"";
    QTest::newRow("line feed a space") << "a\nb" << "a b" << "a b";
    QTest::newRow("carriage return a space") << "a\rb" << "a b" << "a b";
    QTest::newRow("tab a space") << "a\tb" << "a b" << "a b";
    // ESC becomes one space and the printable rest of its sequence, [1m, stays. BEL, DEL and
    // U+009B give the three spaces at the end, one for each character.
    QTest::newRow("ESC, BEL, DEL, C1 spaces") << QStringLiteral("a\x1b[1mb\x07\x7f\u009b") << "a [1mb   " << "a [1mb   ";
    QTest::newRow("= guarded") << "=1+2" << "'=1+2" << "'=1+2";
    QTest::newRow("+ guarded") << "+49 30" << "'+49 30" << "'+49 30";
    QTest::newRow("- guarded") << "-2+3" << "'-2+3" << "'-2+3";
    QTest::newRow("@ guarded") << "@SUM(1)" << "'@SUM(1)" << "'@SUM(1)";
    QTest::newRow("space then = guarded") << " =1" << "' =1" << "' =1";
    // The tab turns into a space and the sign behind it still counts, so the result is an
    // apostrophe, a space and =1.
    QTest::newRow("tab then = guarded") << "\t=1" << "' =1" << "' =1";
    QTest::newRow("CR then = guarded") << "\r=1" << "' =1" << "' =1";
    // Built from a QChar because a string literal would end at the NUL.
    QTest::newRow("NUL then @ guarded") << QString(QChar(0)) + "@A1" << "' @A1" << "' @A1";
    // The guard goes in before the quoting, so in CSV the apostrophe lies inside the quotes. On
    // the clipboard the cell now starts with an apostrophe, and its inner quotes need nothing.
    QTest::newRow("guarded, then quoted") << "=HYPERLINK(\"x\",1)" << "\"'=HYPERLINK(\"\"x\"\",1)\""
                                          << "'=HYPERLINK(\"x\",1)";
    // Invisible characters stay, and a spreadsheet looks past them.
    QTest::newRow("no-break space then = guarded") << "\u00a0=1" << "'\u00a0=1" << "'\u00a0=1";
    QTest::newRow("byte-order mark then + guarded")
        << QStringLiteral("\ufeff+1") << QStringLiteral("'\ufeff+1") << QStringLiteral("'\ufeff+1");
    QTest::newRow("soft hyphen then - guarded") << "\u00ad-1" << "'\u00ad-1" << "'\u00ad-1";
    QTest::newRow("zero-width space and line separator then @ guarded")
        << "\u200b\u2028@A1" << "'\u200b\u2028@A1" << "'\u200b\u2028@A1";
    // This character takes two UTF-16 units in a QString, so looking past it means reading whole
    // code points.
    QTest::newRow("tag character beyond U+FFFF then = guarded")
        << "\U000e0001=1" << "'\U000e0001=1" << "'\U000e0001=1";
    QTest::newRow("no-break space inside kept") << "cam\u00a01" << "cam\u00a01" << "cam\u00a01";
    // An invisible start alone brings no guard; what decides is the first character after it.
    QTest::newRow("invisible, then a letter")
        << QStringLiteral("\ufeffcam") << QStringLiteral("\ufeffcam") << QStringLiteral("\ufeffcam");
    // A cell of its own that taking the guard back would shorten.
    QTest::newRow("apostrophe then formula guarded again") << "'=1" << "''=1" << "''=1";
    // Apostrophes and spaces are both looked past, so two apostrophes become three and removing
    // one gives the original.
    QTest::newRow("apostrophes then formula") << "'' -1" << "''' -1" << "''' -1";
    QTest::newRow("apostrophe then text kept") << "'cam" << "'cam" << "'cam";
    QTest::newRow("sign inside is harmless") << "a=b-c" << "a=b-c" << "a=b-c";
    QTest::newRow("only spaces") << "   " << "   " << "   ";
}

void TestSpreadsheetCell::cells()
{
    QFETCH(QString, text);
    // QTEST compares with the named column of the current row, so the expected texts need no
    // QFETCH.
    QTEST(core::csvField(text), "csv");
    QTEST(core::clipboardCell(text), "clipboard");
}

// No row holds a control character, since the space that replaces one cannot tell what it was.
void TestSpreadsheetCell::guardIsTakenBack_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("formula") << "=1+2";
    QTest::newRow("space then formula") << " -1";
    QTest::newRow("plain") << "cam-7";
    // Nothing after this apostrophe starts a formula, so no guard is added, and removal must leave
    // the text's own apostrophe alone.
    QTest::newRow("apostrophe of its own") << "'quoted'";
    // Guarding gives ''=1 and removal takes off exactly one apostrophe, which leads back to '=1.
    QTest::newRow("apostrophe before a formula") << "'=1";
    QTest::newRow("apostrophes before a formula") << "''@x";
    QTest::newRow("apostrophe alone") << "'";
    QTest::newRow("no-break space then formula") << "\u00a0=1";
    QTest::newRow("soft hyphen then formula") << "\u00ad+1";
    QTest::newRow("byte-order mark then formula") << QStringLiteral("\ufeff-1");
    QTest::newRow("empty") << "";
}

// Uses the guard functions directly rather than csvField or clipboardCell, whose quoting would
// also have to be undone.
void TestSpreadsheetCell::guardIsTakenBack()
{
    QFETCH(QString, text);
    QCOMPARE(core::unguardedCellText(core::guardedCellText(text)), text);
}

QTEST_GUILESS_MAIN(TestSpreadsheetCell)
#include "tst_spreadsheetcell.moc"
