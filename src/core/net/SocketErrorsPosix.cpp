#include "core/net/SocketErrors.h"

#include <cerrno>
#include <netdb.h>

namespace core {
namespace {

struct ErrnoNumber {
    int errnoValue;
    int number;
};

// errno values in the order of the Windows Sockets numbers they stand for.
constexpr ErrnoNumber ERRNO_NUMBERS[] = {
    {EINTR, 10004},         {EBADF, 10009},        {EACCES, 10013},          {EFAULT, 10014},
    {EINVAL, 10022},        {EMFILE, 10024},       {EWOULDBLOCK, 10035},     {EINPROGRESS, 10036},
    {EALREADY, 10037},      {ENOTSOCK, 10038},     {EDESTADDRREQ, 10039},    {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041},    {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044},
    {EOPNOTSUPP, 10045},    {EPFNOSUPPORT, 10046}, {EAFNOSUPPORT, 10047},    {EADDRINUSE, 10048},
    {EADDRNOTAVAIL, 10049}, {ENETDOWN, 10050},     {ENETUNREACH, 10051},     {ENETRESET, 10052},
    {ECONNABORTED, 10053},  {ECONNRESET, 10054},   {ENOBUFS, 10055},         {EISCONN, 10056},
    {ENOTCONN, 10057},      {ESHUTDOWN, 10058},    {ETOOMANYREFS, 10059},    {ETIMEDOUT, 10060},
    {ECONNREFUSED, 10061},  {ELOOP, 10062},        {ENAMETOOLONG, 10063},    {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},  {ENOTEMPTY, 10066},
};

// The Windows resolver's numbers for the lookups that fail most often; they
// have no text in the table, so the box shows an empty second line.
constexpr int HOST_NOT_FOUND_NUMBER = 11001;
constexpr int TRY_AGAIN_NUMBER = 11002;
constexpr int NO_RECOVERY_NUMBER = 11003;

} // namespace

int socketErrorNumber(int errnoValue)
{
    for (const auto &entry : ERRNO_NUMBERS)
        if (entry.errnoValue == errnoValue)
            return entry.number;
    return errnoValue;
}

int resolverErrorNumber(int gaiError)
{
    switch (gaiError) {
    case EAI_NONAME:
    case EAI_NODATA: return HOST_NOT_FOUND_NUMBER;
    case EAI_AGAIN: return TRY_AGAIN_NUMBER;
    case EAI_FAIL: return NO_RECOVERY_NUMBER;
    case EAI_SYSTEM: return socketErrorNumber(errno);
    default: return gaiError;
    }
}

} // namespace core
