/*
 * Checks the German texts and error types that the link layer gives for socket failures, in two
 * table-driven tests. One turns an errno value into a number and then into text; the other calls
 * the raise functions and inspects the LinkError it catches. Both compare whole strings, so a lost
 * blank, line break or umlaut fails the row. The tests open no socket themselves: the failures are
 * passed in as plain values.
 */
#include "link/SocketErrors.h"

#include <QTest>

#include <cerrno>
#include <netdb.h>

using namespace unitlink;

class TestSocketErrors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void errnoToText_data();
    void errnoToText();
    void raisedTexts_data();
    void raisedTexts();
};

// The expected text is the number line, CR LF, then the message: EACCES becomes 10013, so its row
// wants "Socket-Fehler # 10013", a line break and "Zugriff verweigert."
void TestSocketErrors::errnoToText_data()
{
    QTest::addColumn<int>("errnoValue");
    QTest::addColumn<QString>("text");

    QTest::newRow("EINTR") << EINTR << QStringLiteral("Socket-Fehler # 10004\r\nUnterbrochener Systemaufruf.");
    QTest::newRow("EACCES") << EACCES << QStringLiteral("Socket-Fehler # 10013\r\nZugriff verweigert.");
    QTest::newRow("EINVAL, umlaut") << EINVAL << QStringLiteral("Socket-Fehler # 10022\r\nUngültiges Argument.");
    QTest::newRow("EWOULDBLOCK keeps its trailing blank")
        << EWOULDBLOCK << QStringLiteral("Socket-Fehler # 10035\r\nDie Operation würde blockieren. ");
    QTest::newRow("EMSGSIZE") << EMSGSIZE << QStringLiteral("Socket-Fehler # 10040\r\nDie Botschaft ist zu lang.");
    QTest::newRow("EAFNOSUPPORT, old spelling")
        << EAFNOSUPPORT
        << QStringLiteral("Socket-Fehler # 10047\r\nDie Adreßfamilie wird von der Protokollfamilie nicht unterstützt.");
    QTest::newRow("EADDRINUSE") << EADDRINUSE
                                << QStringLiteral("Socket-Fehler # 10048\r\nDie Adresse ist bereits in Gebrauch.");
    QTest::newRow("ENETUNREACH") << ENETUNREACH
                                 << QStringLiteral("Socket-Fehler # 10051\r\nNetzwerk ist nicht erreichbar.");
    QTest::newRow("EHOSTUNREACH") << EHOSTUNREACH << QStringLiteral("Socket-Fehler # 10065\r\nKeine Route zum Host.");
    QTest::newRow("ENOTEMPTY has no full stop")
        << ENOTEMPTY << QStringLiteral("Socket-Fehler # 10066\r\nVerzeichnis ist nicht leer");
    // The number is filled in from EPERM itself, because an errno without a counterpart keeps its
    // own value. On Linux, where EPERM is 1, the first line is "Socket-Fehler # 1" and the second
    // is empty.
    QTest::newRow("no counterpart: own number, empty line") << EPERM << QStringLiteral("Socket-Fehler # %1\r\n").arg(EPERM);
}

void TestSocketErrors::errnoToText()
{
    QFETCH(int, errnoValue);
    // QTEST looks up the expected value in the column "text" itself, which is why errnoValue alone
    // is fetched above.
    QTEST(QString::fromStdString(socketErrorText(socketErrorNumber(errnoValue))), "text");
}

void TestSocketErrors::raisedTexts_data()
{
    // Picks the case in raisedTexts(), so a row and its case must keep the same number.
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typeName");

    QTest::newRow("bind in use") << 0
                                 << QStringLiteral("Socket konnte nicht gebunden werden. Adresse und Port werden bereits benutzt.")
                                 << QStringLiteral("ECouldNotBindSocket");
    QTest::newRow("bind, other failure") << 1 << QStringLiteral("Socket-Fehler # 10013\r\nZugriff verweigert.")
                                         << QStringLiteral("ESocketError");
    QTest::newRow("no socket") << 2 << QStringLiteral("Socket kann nicht zugewiesen werden.")
                               << QStringLiteral("ECannotAllocateSocket");
    QTest::newRow("too long") << 3 << QStringLiteral("Package-Größe zu hoch") << QStringLiteral("EPackageSizeTooBig");
    QTest::newRow("not all sent") << 4 << QStringLiteral("Es wurden nicht alle Bytes gesendet.")
                                  << QStringLiteral("ENotAllBytesSent");
    QTest::newRow("unknown host: resolver number, empty line")
        << 5 << QStringLiteral("Socket-Fehler # 11001\r\n") << QStringLiteral("ESocketError");
}

void TestSocketErrors::raisedTexts()
{
    QFETCH(int, which);
    try {
        // No case has a break because each raise function is expected to leave by throwing; one
        // that returned would run on into the next case.
        switch (which) {
        case 0: raiseBindError(EADDRINUSE);
        case 1: raiseBindError(EACCES);
        case 2: raiseCannotAllocate();
        case 3: raisePackageTooBig();
        case 4: raiseNotAllSent();
        default: raiseResolverError(EAI_NONAME);
        }
    } catch (const LinkError &error) {
        QTEST(QString::fromUtf8(error.what()), "text");
        QTEST(QString::fromLatin1(error.typeName()), "typeName");
    }
}

QTEST_GUILESS_MAIN(TestSocketErrors)
#include "tst_socketerrors.moc"
