#pragma once
// What the program asks of the file system beyond what Qt gives: which file
// a name leads to (a hard link, a symbolic link and another spelling of the
// path lead to one), a file read without waiting on a FIFO or a device, and a
// FIFO, device or socket written into as it is, never replaced. The system's
// calls are in FileAccessPosix.cpp and FileAccessWindows.cpp; a path is the
// file name's bytes, as the system takes them (on Windows in the ANSI code
// page, as QFile::encodeName() gives them). On Windows a console or a device
// (CON, NUL) and a named pipe (\\.\pipe\...) are the streams.

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <string>

namespace core {

// The system's words for one of its error numbers: errno's on POSIX,
// GetLastError()'s on Windows.
std::string systemMessage(int error);

// On Windows the volume's serial number and the file's index.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// A file's first bytes: at most limit + 1 of them, so that whoever reads
// them tells a file past the limit from one exactly at it.
struct FileBytes {
    QByteArray bytes;
    std::optional<FileIdentity> identity; // of what was opened
    std::string failure;                  // why nothing was read; empty when read
};

// Opens the path without waiting (a FIFO without a writer would hold the
// caller until one came) and reads only what then turns out to be a regular
// file; anything else is named in the failure.
FileBytes readRegularFile(const QByteArray &path, qsizetype limit);
// Standard input, whatever it is (a pipe, a file, a terminal), up to its end
// or one byte past the limit.
FileBytes readStandardInput(qsizetype limit);

// What a path to be written names now, links followed.
enum class TargetKind {
    Absent,  // nothing yet: a new file
    Regular, // replaced whole when written
    Folder,
    Stream, // a FIFO or a device: written into as it is
    Socket, // a listening socket: connected to and written into
};

struct TargetLook {
    std::optional<TargetKind> kind; // none when it cannot be looked at
    std::optional<FileIdentity> identity;
    std::string failure;
};

TargetLook lookAtTarget(const QByteArray &path);

// A FIFO, a device or a socket opened to be written into. What was opened
// is looked at again: a regular file that took the path's place meanwhile
// is closed at once (regularFile), to be replaced whole like any other.
struct OpenedStream {
    int descriptor = -1;
    std::optional<FileIdentity> identity;
    bool regularFile = false;
    std::string failure;
};

// A FIFO that no program reads from is not waited on: it fails.
OpenedStream openStreamTarget(const QByteArray &path);
// Writes every byte; false with the failure when it could not. A reader that
// went away fails the write and never ends the process (SIGPIPE).
bool writeToStream(int descriptor, const char *data, qsizetype size, std::string &failure);
bool closeStream(int descriptor, std::string &failure);

} // namespace core
