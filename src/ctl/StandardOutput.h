#pragma once
// pellar-ctl's standard output, where scripts read its results: a result
// that could not be written must not end as a success. Every write is
// checked, the first failure is kept, and the end of the run looks at it
// (and at stdio's buffer) as coreutils' close_stdout does. On Windows it is
// written through its handle (StandardOutputWindows.cpp), a console's as
// UTF-16, so that it shows the text as it is.

#include <string_view>

namespace ctl {

// Run before any socket or file is opened: a standard output that was
// closed (">&-") gets /dev/null opened for reading in its place, so that
// descriptor 1 is never a socket, and a write to it fails with EBADF. On
// Windows a missing handle is never reused: nothing to do.
void guardStandardOutput();

// The same for standard input, run before it: closed ("<&-"), its
// descriptor would go to the first socket or file opened, and `apply -`
// would read its plan from there; /dev/null takes its place, read as empty.
void guardStandardInput();

// Writes the text to standard output at once, whole; false when it could not
// (a full disk, a closed descriptor), and false for every write after one
// failed, so that nothing is written out of order.
bool writeStandardOutput(std::string_view text);

// At the end: flushes stdio's standard output and gives the system's error
// number of the first failed write (errno, or GetLastError()'s on Windows), 0
// when everything was written.
int standardOutputError();

// Whether standard error is a terminal that takes the escapes of a line
// rewritten in place: on Windows a console that takes virtual-terminal
// sequences (asked to where it can).
bool standardErrorTakesEscapes();

} // namespace ctl
