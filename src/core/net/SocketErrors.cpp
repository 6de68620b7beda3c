/*
 * Turns failures into thrown LinkErrors with the German texts of the error boxes. A system or
 * resolver number is first translated to its Windows Sockets number, and that number then selects
 * the text from the table. Failures that have no number carry a fixed text instead.
 */
#include "core/net/SocketErrors.h"

namespace core {
namespace {

struct ErrorText {
    int number;
    const char *text;
};

// The Windows Sockets numbers and their texts, as the error boxes show them.
constexpr ErrorText ERROR_TEXTS[] = {
    {10004, "Unterbrochener Systemaufruf."},
    {10009, "Falsche Dateinummer."},
    {10013, "Zugriff verweigert."},
    {10014, "Falsche Adresse."},
    {10022, "Ungültiges Argument."},
    {10024, "Zu viele geöffnete Dateien."},
    {10035, "Die Operation würde blockieren. "},
    {10036, "Die Operation wird gerade durchgeführt."},
    {10037, "Die Operation wird bereits durchgeführt."},
    {10038, "Socket-Operation auf Nicht-Socket."},
    {10039, "Zieladresse erforderlich."},
    {10040, "Die Botschaft ist zu lang."},
    {10041, "Das Protokoll hat für Socket den falschen Typ."},
    {10042, "Falsche Protokolloption."},
    {10043, "Protokoll wird nicht unterstützt."},
    {10044, "Socket-Typ wird nicht unterstützt."},
    {10045, "Die Operation wird bei Socket nicht unterstützt."},
    {10046, "Die Protokollfamilie wird nicht unterstützt."},
    {10047, "Die Adreßfamilie wird von der Protokollfamilie nicht unterstützt."},
    {10048, "Die Adresse ist bereits in Gebrauch."},
    {10049, "Die angeforderte Adresse kann nicht zugewiesen werden."},
    {10050, "Netzwerk ist ausgefallen."},
    {10051, "Netzwerk ist nicht erreichbar."},
    {10052, "Netz hat die Verbindung verloren oder zurückgesetzt."},
    {10053, "Die Software hat den Abbruch der Verbindung verursacht."},
    {10054, "Die Verbindung wurde von Peer zurückgesetzt."},
    {10055, "Es ist kein Pufferplatz verfügbar."},
    {10056, "Socket ist bereits verbunden."},
    {10057, "Socket ist nicht verbunden."},
    {10058, "Nach Schließen des Socket kann weder gesendet noch empfangen werden."},
    {10059, "Zu viele Referenzen."},
    {10060, "Zeitüberschreitung bei Verbindung."},
    {10061, "Verbindung abgelehnt."},
    {10062, "Zu viele Ebenen von symbolischen Links."},
    {10063, "Dateiname ist zu lang."},
    {10064, "Der Host ist ausgefallen."},
    {10065, "Keine Route zum Host."},
    {10066, "Verzeichnis ist nicht leer"},
};

// Compared with the translated number, not the system's own, so one test serves both platforms: on
// POSIX, EADDRINUSE becomes 10048 first.
constexpr int ADDRESS_IN_USE_NUMBER = 10048;

} // namespace

const char *socketErrorDescription(int number)
{
    for (const auto &entry : ERROR_TEXTS)
        if (entry.number == number)
            return entry.text;
    // Must not be null, as socketErrorText() appends the result to a string.
    return "";
}

std::string socketErrorText(int number)
{
    // 10061 gives "Socket-Fehler # 10061", a line break and "Verbindung abgelehnt."; a number the
    // table lacks ends after the line break.
    return "Socket-Fehler # " + std::to_string(number) + "\r\n" + socketErrorDescription(number);
}

void raiseBindError(int systemError)
{
    // Only an address in use gets its own type name and text; other bind failures are reported
    // like any socket error.
    if (socketErrorNumber(systemError) == ADDRESS_IN_USE_NUMBER)
        throw LinkError("ECouldNotBindSocket", TEXT_BIND_IN_USE);
    raiseSocketError(systemError);
}

void raiseCannotAllocate()
{
    // LinkError keeps the type name as a bare pointer, so it has to be a string literal or
    // something else that outlives the exception.
    throw LinkError("ECannotAllocateSocket", TEXT_CANNOT_ALLOCATE);
}

void raiseSocketError(int systemError)
{
    throw LinkError("ESocketError", socketErrorText(socketErrorNumber(systemError)));
}

void raiseResolverError(int resolverError)
{
    // Lookup failures have their own numbering and need their own translation. On POSIX that may
    // read errno, so call this straight after the failed lookup, before another call can change
    // it.
    throw LinkError("ESocketError", socketErrorText(resolverErrorNumber(resolverError)));
}

// Takes no system number, so the text appears without the "Socket-Fehler #" line.
void raisePackageTooBig()
{
    throw LinkError("EPackageSizeTooBig", TEXT_PACKAGE_TOO_BIG);
}

void raiseNotAllSent()
{
    throw LinkError("ENotAllBytesSent", TEXT_NOT_ALL_SENT);
}

} // namespace core
