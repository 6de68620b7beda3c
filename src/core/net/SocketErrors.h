#pragma once
// The texts of socket failures, as the user reads them in the error boxes.
// Socket errors are shown with the numbers of the Windows Sockets interface,
// which is what units' documentation and users of this tool know.

#include "core/net/LinkError.h"

#include <string>

namespace core {

inline constexpr const char *TEXT_BIND_IN_USE
    = "Socket konnte nicht gebunden werden. Adresse und Port werden bereits benutzt.";
inline constexpr const char *TEXT_CANNOT_ALLOCATE = "Socket kann nicht zugewiesen werden.";
inline constexpr const char *TEXT_PACKAGE_TOO_BIG = "Package-Größe zu hoch";
inline constexpr const char *TEXT_NOT_ALL_SENT = "Es wurden nicht alle Bytes gesendet.";

// The Windows Sockets number for one of the system's error numbers: an
// errno value on POSIX (one without a counterpart is returned unchanged),
// WSAGetLastError()'s on Windows, which is that number already.
int socketErrorNumber(int systemError);

// The text for a Windows Sockets number, or "" for a number the table lacks.
const char *socketErrorDescription(int number);

// "Socket-Fehler # %d\r\n%s"
std::string socketErrorText(int number);

// The number under which a failed name lookup (a getaddrinfo result) is shown.
int resolverErrorNumber(int resolverError);

// Each takes the system's error number as socketErrorNumber() does.
[[noreturn]] void raiseBindError(int systemError);
[[noreturn]] void raiseCannotAllocate();
[[noreturn]] void raiseSocketError(int systemError);
[[noreturn]] void raiseResolverError(int resolverError);
[[noreturn]] void raisePackageTooBig();
[[noreturn]] void raiseNotAllSent();

} // namespace core
