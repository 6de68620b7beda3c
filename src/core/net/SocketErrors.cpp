/*
 * Turns errno values and getaddrinfo results into numbered German error texts and throws them as
 * LinkError. One table serves both directions: searched by errno it gives the number, searched by
 * number it gives the text. The raise functions chain these steps, so their callers pass the raw
 * code of the failed call and not a number already translated. Failures with a fixed text of their
 * own skip the table.
 */
#include "core/net/SocketErrors.h"

#include <cerrno>
#include <netdb.h>

namespace core {
namespace {

struct ErrorEntry {
    int errnoValue;
    int number;
    const char *text;
};

// errno values in the order of the Windows Sockets numbers they stand for.
constexpr ErrorEntry ERROR_TABLE[] = {
    {EINTR, 10004, "Unterbrochener Systemaufruf."},
    {EBADF, 10009, "Falsche Dateinummer."},
    {EACCES, 10013, "Zugriff verweigert."},
    {EFAULT, 10014, "Falsche Adresse."},
    {EINVAL, 10022, "Ungültiges Argument."},
    {EMFILE, 10024, "Zu viele geöffnete Dateien."},
    {EWOULDBLOCK, 10035, "Die Operation würde blockieren. "},
    {EINPROGRESS, 10036, "Die Operation wird gerade durchgeführt."},
    {EALREADY, 10037, "Die Operation wird bereits durchgeführt."},
    {ENOTSOCK, 10038, "Socket-Operation auf Nicht-Socket."},
    {EDESTADDRREQ, 10039, "Zieladresse erforderlich."},
    {EMSGSIZE, 10040, "Die Botschaft ist zu lang."},
    {EPROTOTYPE, 10041, "Das Protokoll hat für Socket den falschen Typ."},
    {ENOPROTOOPT, 10042, "Falsche Protokolloption."},
    {EPROTONOSUPPORT, 10043, "Protokoll wird nicht unterstützt."},
    {ESOCKTNOSUPPORT, 10044, "Socket-Typ wird nicht unterstützt."},
    {EOPNOTSUPP, 10045, "Die Operation wird bei Socket nicht unterstützt."},
    {EPFNOSUPPORT, 10046, "Die Protokollfamilie wird nicht unterstützt."},
    {EAFNOSUPPORT, 10047, "Die Adreßfamilie wird von der Protokollfamilie nicht unterstützt."},
    {EADDRINUSE, 10048, "Die Adresse ist bereits in Gebrauch."},
    {EADDRNOTAVAIL, 10049, "Die angeforderte Adresse kann nicht zugewiesen werden."},
    {ENETDOWN, 10050, "Netzwerk ist ausgefallen."},
    {ENETUNREACH, 10051, "Netzwerk ist nicht erreichbar."},
    {ENETRESET, 10052, "Netz hat die Verbindung verloren oder zurückgesetzt."},
    {ECONNABORTED, 10053, "Die Software hat den Abbruch der Verbindung verursacht."},
    {ECONNRESET, 10054, "Die Verbindung wurde von Peer zurückgesetzt."},
    {ENOBUFS, 10055, "Es ist kein Pufferplatz verfügbar."},
    {EISCONN, 10056, "Socket ist bereits verbunden."},
    {ENOTCONN, 10057, "Socket ist nicht verbunden."},
    {ESHUTDOWN, 10058, "Nach Schließen des Socket kann weder gesendet noch empfangen werden."},
    {ETOOMANYREFS, 10059, "Zu viele Referenzen."},
    {ETIMEDOUT, 10060, "Zeitüberschreitung bei Verbindung."},
    {ECONNREFUSED, 10061, "Verbindung abgelehnt."},
    {ELOOP, 10062, "Zu viele Ebenen von symbolischen Links."},
    {ENAMETOOLONG, 10063, "Dateiname ist zu lang."},
    {EHOSTDOWN, 10064, "Der Host ist ausgefallen."},
    {EHOSTUNREACH, 10065, "Keine Route zum Host."},
    {ENOTEMPTY, 10066, "Verzeichnis ist nicht leer"},
};

// The Windows resolver's numbers for the lookups that fail most often; they
// have no text in the table, so the box shows an empty second line.
constexpr int HOST_NOT_FOUND_NUMBER = 11001;
constexpr int TRY_AGAIN_NUMBER = 11002;
constexpr int NO_RECOVERY_NUMBER = 11003;

} // namespace

// The first matching row wins. On Linux EAGAIN has the same value as EWOULDBLOCK, so it gives
// 10035 as well. ENOENT, which has no row, comes back as 2.
int socketErrorNumber(int errnoValue)
{
    for (const auto &entry : ERROR_TABLE)
        if (entry.errnoValue == errnoValue)
            return entry.number;
    return errnoValue;
}

// The pointer is to a string literal, so it stays valid for the whole run and needs no freeing. It
// is never null, which lets socketErrorText append it unchecked.
const char *socketErrorDescription(int number)
{
    for (const auto &entry : ERROR_TABLE)
        if (entry.number == number)
            return entry.text;
    return "";
}

// For 10061 the result is "Socket-Fehler # 10061", a line break and "Verbindung abgelehnt."
std::string socketErrorText(int number)
{
    return "Socket-Fehler # " + std::to_string(number) + "\r\n" + socketErrorDescription(number);
}

// EAI codes without a case here pass through unchanged; their values are the platform's own,
// negative in glibc.
int resolverErrorNumber(int gaiError)
{
    switch (gaiError) {
    case EAI_NONAME:
    // A name that exists but has no address is reported just like an unknown name.
    case EAI_NODATA: return HOST_NOT_FOUND_NUMBER;
    case EAI_AGAIN: return TRY_AGAIN_NUMBER;
    case EAI_FAIL: return NO_RECOVERY_NUMBER;
    // The resolver leaves the real cause in errno here, so this must run before another call can
    // overwrite it.
    case EAI_SYSTEM: return socketErrorNumber(errno);
    default: return gaiError;
    }
}

// Only EADDRINUSE has a text of its own. Any other cause is raised as a general socket error:
// EACCES, for instance, shows number 10013.
void raiseBindError(int errnoValue)
{
    if (errnoValue == EADDRINUSE)
        throw LinkError("ECouldNotBindSocket", TEXT_BIND_IN_USE);
    raiseSocketError(errnoValue);
}

void raiseCannotAllocate()
{
    throw LinkError("ECannotAllocateSocket", TEXT_CANNOT_ALLOCATE);
}

void raiseSocketError(int errnoValue)
{
    throw LinkError("ESocketError", socketErrorText(socketErrorNumber(errnoValue)));
}

void raiseResolverError(int gaiError)
{
    throw LinkError("ESocketError", socketErrorText(resolverErrorNumber(gaiError)));
}

void raisePackageTooBig()
{
    throw LinkError("EPackageSizeTooBig", TEXT_PACKAGE_TOO_BIG);
}

void raiseNotAllSent()
{
    throw LinkError("ENotAllBytesSent", TEXT_NOT_ALL_SENT);
}

} // namespace core
