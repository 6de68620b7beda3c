/*
 * Pins down what the error box says and when a handler stops. Most tests are table driven: the
 * text rows compare a message with the expected box or startup text, and the markup rows read the
 * label of a real message box to see that a name comes out as written. The handler test puts a
 * recording lambda in place of the box, so it can compare titles and texts without opening one.
 */
#include "ShownText.h"

#include "core/net/LinkError.h"
#include "ui/shell/ErrorBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>

class TestErrorBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boxText_data();
    void boxText();
    void boxShowsQuotedNamesAsWritten_data();
    void boxShowsQuotedNamesAsWritten();
    void startupText_data();
    void startupText();
    void handlerEndsAtTheThrow_data();
    void handlerEndsAtTheThrow();
};

namespace {

// Already ends in a full stop, so the handler test can expect the very same string in the box.
const QString NO_ROUTE = QStringLiteral("Socket-Fehler # 10065\r\nKeine Route zum Host.");

// A send as a handler makes one: it raises when it fails.
void send(bool fails)
{
    if (fails)
        throw core::LinkError("ESocketError", NO_ROUTE.toStdString());
}

} // namespace

void TestErrorBox::boxText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    QTest::newRow("letter gets a full stop") << "Package-Größe zu hoch"
                                             << "Package-Größe zu hoch.";
    QTest::newRow("full stop stays single") << "Keine Route zum Host."
                                            << "Keine Route zum Host.";
    // The last character's code decides: a blank is 32, below the full stop's 46, so nothing is
    // added, while a letter or the digit 4 (52) gets one.
    QTest::newRow("trailing blank: code below the full stop") << "Die Operation würde blockieren. "
                                                              << "Die Operation würde blockieren. ";
    QTest::newRow("empty second line ends in a line feed") << "Socket-Fehler # 11002\r\n"
                                                           << "Socket-Fehler # 11002\r\n";
    QTest::newRow("digit is above the full stop") << "Socket-Fehler # 4"
                                                  << "Socket-Fehler # 4.";
    // The nearest case under the limit: a hyphen is 45, one less than the full stop.
    QTest::newRow("hyphen is below it") << "abc-"
                                        << "abc-";
    QTest::newRow("empty stays empty") << ""
                                       << "";
}

void TestErrorBox::boxText()
{
    QFETCH(QString, text);
    QTEST(ui::errorBoxText(text), "shown");
}

void TestErrorBox::boxShowsQuotedNamesAsWritten_data()
{
    // Has to come first: it declares the "name" column that the row below fills.
    addMarkupNameRows();
    QTest::newRow("a file name that is a heading and an image") << QStringLiteral("/proc/<h1>BIG<img src=/x>.csv");
}

// A box's text quotes file and interface names: left to guess, the box
// took one that starts like a tag for markup.
void TestErrorBox::boxShowsQuotedNamesAsWritten()
{
    QFETCH(QString, name);
    // The bare name puts a tag at the very start of the text, the sentence puts it in the middle;
    // both must come out literally.
    for (const QString &text : {name, "The log could not be saved to " + name + ": Permission denied."}) {
        const auto box = ui::errorMessageBox(ui::applicationTitle(), text);
        // Qt's own object name for the label that holds a message box's main text.
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        QCOMPARE(shownText(*label), text);
    }
}

void TestErrorBox::startupText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("gets a full stop")
        << "Socket konnte nicht gebunden werden. Adresse und Port werden bereits benutzt"
        << "Exception EX in Modul pellar-udp bei 0000ABCD.\r\nSocket konnte nicht gebunden werden. Adresse und "
           "Port werden bereits benutzt.\r\n";
    QTest::newRow("keeps its full stop")
        << "Zu viele Referenzen."
        << "Exception EX in Modul pellar-udp bei 0000ABCD.\r\nZu viele Referenzen.\r\n";
    // No full stop is added to an empty text, but its line end stays, hence two in a row.
    QTest::newRow("empty text") << ""
                                << "Exception EX in Modul pellar-udp bei 0000ABCD.\r\n\r\n";
}

void TestErrorBox::startupText()
{
    QFETCH(QString, text);
    // Only a number to print: 0xABCD is expected padded to eight upper-case hex digits.
    const auto *address = reinterpret_cast<const void *>(quintptr(0xABCD));
    QTEST(ui::startupErrorText(QStringLiteral("EX"), QStringLiteral("pellar-udp"), address, text), "expected");
}

void TestErrorBox::handlerEndsAtTheThrow_data()
{
    QTest::addColumn<bool>("sendFails");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("texts");

    QTest::newRow("a failed send ends the handler and shows its text")
        << true << QStringList{"before"} << QStringList{NO_ROUTE};
    QTest::newRow("without a failure it runs to its end, no box")
        << false << QStringList{"before", "after"} << QStringList{};
}

void TestErrorBox::handlerEndsAtTheThrow()
{
    QFETCH(bool, sendFails);
    QStringList titles, texts;
    // The lambda refers to this function's local lists, so it must not stay installed after the
    // function returns.
    ui::setErrorBoxPresenter([&](const QString &title, const QString &text) {
        titles << title;
        texts << text;
    });
    QStringList steps;
    ui::runHandler([&] {
        steps << QStringLiteral("before");
        send(sendFails);
        steps << QStringLiteral("after");
    });
    // Taken out before the comparisons, because a failing one returns at once and would leave the
    // lambda with dangling references.
    ui::setErrorBoxPresenter({});
    QTEST(steps, "steps");
    QTEST(texts, "texts");
    // One title for each text; without a failure both lists are empty.
    QCOMPARE(titles, QStringList(texts.size(), QStringLiteral("tst_errorbox")));
}

QTEST_MAIN(TestErrorBox)
#include "tst_errorbox.moc"
