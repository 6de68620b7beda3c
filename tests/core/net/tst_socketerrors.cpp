/*
 * Checks the German texts and exception types that socket failures turn into, one table row per
 * case. QTest runs each _data slot before the test slot of the same name and then calls that slot
 * once per row. One pair feeds an errno value through the number lookup and then the text lookup.
 * The other stores a raising call in the row, runs it and inspects the LinkError it throws.
 */
#include "core/net/SocketErrors.h"

#include <QTest>

#include <cerrno>
#include <functional>
#include <netdb.h>

using namespace core;

// The call that raises the failure a row is about.
using RaisingCall = std::function<void()>;
// Lets a table column hold the callable, since addColumn and QFETCH work through the meta-type
// system.
Q_DECLARE_METATYPE(RaisingCall)

class TestSocketErrors : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void errnoToText_data();
    void errnoToText();
    void raisedTexts_data();
    void raisedTexts();
};

void TestSocketErrors::errnoToText_data()
{
    QTest::addColumn<int>("errnoValue");
    QTest::addColumn<QString>("text");

    QTest::newRow("EINTR") << EINTR << QStringLiteral("Socket-Fehler # 10004\r\nUnterbrochener Systemaufruf.");
    QTest::newRow("EACCES") << EACCES << QStringLiteral("Socket-Fehler # 10013\r\nZugriff verweigert.");
    QTest::newRow("EINVAL, umlaut") << EINVAL << QStringLiteral("Socket-Fehler # 10022\r\nUngültiges Argument.");
    // The blank at the end is part of the expected text, as the comparison is exact and trims
    // nothing.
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
    // EPERM is not mapped to another number, so its own value appears. With EPERM equal to 1 the
    // text is "Socket-Fehler # 1", a line break and nothing after it.
    QTest::newRow("no counterpart: own number, empty line")
        << EPERM << QStringLiteral("Socket-Fehler # %1\r\n").arg(EPERM);
}

void TestSocketErrors::errnoToText()
{
    QFETCH(int, errnoValue);
    // fromStdString decodes UTF-8, so the umlaut rows pass only if the text is returned in that
    // encoding.
    QTEST(QString::fromStdString(socketErrorText(socketErrorNumber(errnoValue))), "text");
}

void TestSocketErrors::raisedTexts_data()
{
    QTest::addColumn<RaisingCall>("raise");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typeName");

    // EADDRINUSE gets a type and text of its own; the next row shows another errno falling back to
    // the numbered text in an ESocketError.
    QTest::newRow("bind in use") << RaisingCall([] {
        raiseBindError(EADDRINUSE);
    }) << QStringLiteral("Socket konnte nicht gebunden werden. Adresse und Port werden bereits benutzt.")
                                 << QStringLiteral("ECouldNotBindSocket");
    QTest::newRow("bind, other failure") << RaisingCall([] { raiseBindError(EACCES); })
                                         << QStringLiteral("Socket-Fehler # 10013\r\nZugriff verweigert.")
                                         << QStringLiteral("ESocketError");
    QTest::newRow("no socket") << RaisingCall(raiseCannotAllocate)
                               << QStringLiteral("Socket kann nicht zugewiesen werden.")
                               << QStringLiteral("ECannotAllocateSocket");
    QTest::newRow("too long") << RaisingCall(raisePackageTooBig) << QStringLiteral("Package-Größe zu hoch")
                              << QStringLiteral("EPackageSizeTooBig");
    QTest::newRow("not all sent") << RaisingCall(raiseNotAllSent)
                                  << QStringLiteral("Es wurden nicht alle Bytes gesendet.")
                                  << QStringLiteral("ENotAllBytesSent");
    // Resolver codes are not errno values, so they enter through their own raising function.
    QTest::newRow("unknown host: resolver number, empty line")
        << RaisingCall([] { raiseResolverError(EAI_NONAME); }) << QStringLiteral("Socket-Fehler # 11001\r\n")
        << QStringLiteral("ESocketError");
}

void TestSocketErrors::raisedTexts()
{
    QFETCH(RaisingCall, raise);
    try {
        // Catching the base class by reference keeps the thrown object whole, so one handler
        // serves every row and typeName() can tell the types apart.
        raise();
    } catch (const LinkError &error) {
        QTEST(QString::fromUtf8(error.what()), "text");
        QTEST(QString::fromLatin1(error.typeName()), "typeName");
        // Without this return a caught error would run on into the QFAIL below.
        return;
    }
    // Reached only when the call came back without throwing.
    QFAIL("nothing was raised");
}

QTEST_GUILESS_MAIN(TestSocketErrors)
#include "tst_socketerrors.moc"
