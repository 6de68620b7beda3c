#include "core/files/FileAccess.h"

#include <QFile>
#include <QString>

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cwctype>
#include <string>
#include <utility>

namespace core {
namespace {

// What ReadFile() is asked for at a time.
constexpr qsizetype READ_CHUNK = 64 * 1024;
constexpr DWORD SHARE_ALL = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class Handle
{
public:
    explicit Handle(HANDLE handle)
        : m_handle(handle)
    {
    }
    ~Handle()
    {
        if (valid())
            ::CloseHandle(m_handle);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    bool valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    HANDLE get() const { return m_handle; }
    HANDLE release() { return std::exchange(m_handle, INVALID_HANDLE_VALUE); }

private:
    HANDLE m_handle;
};

// The path's bytes are the ANSI code page's, as QFile::encodeName() and the
// command line give them.
std::wstring widePath(const QByteArray &path)
{
    return QFile::decodeName(path).toStdWString();
}

// A named pipe is never opened only to be looked at: the open would take
// one of its instances, and the program serving it would see a connection.
bool isPipePath(const std::wstring &path)
{
    constexpr std::wstring_view PIPES = L"\\\\.\\pipe\\";
    if (path.size() <= PIPES.size())
        return false;
    for (std::size_t at = 0; at < PIPES.size(); ++at) {
        const wchar_t character = path[at] == L'/' ? L'\\' : wchar_t(std::towlower(path[at]));
        if (character != PIPES[at])
            return false;
    }
    return true;
}

std::optional<FileIdentity> identityOf(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(file, &information))
        return std::nullopt;
    return FileIdentity{information.dwVolumeSerialNumber,
                        std::uint64_t(information.nFileIndexHigh) << 32 | information.nFileIndexLow};
}

bool isFolder(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION information{};
    return ::GetFileInformationByHandle(file, &information)
           && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// What an opened handle is, as a failure names it; empty for a regular file.
std::string kindName(HANDLE file)
{
    switch (::GetFileType(file)) {
    case FILE_TYPE_DISK: return isFolder(file) ? "a folder" : "";
    case FILE_TYPE_CHAR: return "a character device";
    case FILE_TYPE_PIPE: return "a pipe";
    default: return "no regular file";
    }
}

// Up to the end, or one byte past the limit. A pipe whose writer has gone
// has ended.
void readInto(HANDLE file, qsizetype limit, FileBytes &bytes)
{
    while (bytes.bytes.size() <= limit) {
        const qsizetype at = bytes.bytes.size();
        const qsizetype wanted = std::min(READ_CHUNK, limit + 1 - at);
        bytes.bytes.resize(at + wanted);
        DWORD got = 0;
        if (!::ReadFile(file, bytes.bytes.data() + at, DWORD(wanted), &got, nullptr)) {
            const DWORD error = ::GetLastError();
            bytes.bytes.resize(at);
            if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
                return;
            bytes.failure = systemMessage(int(error));
            bytes.bytes.clear();
            return;
        }
        bytes.bytes.resize(at + qsizetype(got));
        if (got == 0)
            return;
    }
}

HANDLE openExisting(const std::wstring &path, DWORD access)
{
    // Backup semantics: a folder opens too, so that it can be named.
    return ::CreateFileW(path.c_str(), access, SHARE_ALL, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

} // namespace

std::string systemMessage(int error)
{
    wchar_t text[512] = {};
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                          DWORD(error), 0, text, DWORD(std::size(text)), nullptr);
    QString message = QString::fromWCharArray(text, int(length)).trimmed();
    // As the POSIX texts, which a failure is written after: no full stop.
    if (message.endsWith(u'.'))
        message.chop(1);
    if (message.isEmpty())
        return "error " + std::to_string(error);
    return message.toStdString();
}

FileBytes readRegularFile(const QByteArray &path, qsizetype limit)
{
    FileBytes file;
    const std::wstring name = widePath(path);
    if (isPipePath(name)) {
        file.failure = "it is a pipe, not a regular file";
        return file;
    }
    const Handle opened(openExisting(name, GENERIC_READ));
    if (!opened.valid()) {
        file.failure = systemMessage(int(::GetLastError()));
        return file;
    }
    // What was opened, not what the path named a moment before.
    file.identity = identityOf(opened.get());
    if (const std::string kind = kindName(opened.get()); !kind.empty()) {
        file.failure = "it is " + kind + ", not a regular file";
        return file;
    }
    readInto(opened.get(), limit, file);
    return file;
}

FileBytes readStandardInput(qsizetype limit)
{
    FileBytes file;
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    if (input == INVALID_HANDLE_VALUE || input == nullptr) {
        file.failure = systemMessage(ERROR_INVALID_HANDLE);
        return file;
    }
    file.identity = identityOf(input);
    readInto(input, limit, file);
    return file;
}

TargetLook lookAtTarget(const QByteArray &path)
{
    TargetLook look;
    const std::wstring name = widePath(path);
    if (isPipePath(name)) {
        look.kind = TargetKind::Stream;
        return look;
    }
    // No access asked, only what it is; a console (CON) opens only for
    // reading or writing.
    Handle opened(openExisting(name, 0));
    if (!opened.valid()) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            look.kind = TargetKind::Absent;
            return look;
        }
        Handle writable(openExisting(name, GENERIC_WRITE));
        if (!writable.valid() || ::GetFileType(writable.get()) != FILE_TYPE_CHAR) {
            look.failure = systemMessage(int(error));
            return look;
        }
        look.kind = TargetKind::Stream;
        return look;
    }
    look.identity = identityOf(opened.get());
    switch (::GetFileType(opened.get())) {
    case FILE_TYPE_DISK: look.kind = isFolder(opened.get()) ? TargetKind::Folder : TargetKind::Regular; break;
    case FILE_TYPE_CHAR:
    case FILE_TYPE_PIPE: look.kind = TargetKind::Stream; break;
    default: look.failure = "it is no regular file, folder, device or pipe"; break;
    }
    return look;
}

OpenedStream openStreamTarget(const QByteArray &path)
{
    OpenedStream opened;
    const std::wstring name = widePath(path);
    Handle stream(::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                0, nullptr));
    if (!stream.valid()) {
        const DWORD error = ::GetLastError();
        if (isPipePath(name) && error == ERROR_PIPE_BUSY)
            opened.failure = "it is a pipe whose every instance is busy";
        else if (isPipePath(name) && error == ERROR_FILE_NOT_FOUND)
            opened.failure = "it is a pipe that no program serves";
        else
            opened.failure = systemMessage(int(error));
        return opened;
    }
    opened.identity = identityOf(stream.get());
    const DWORD type = ::GetFileType(stream.get());
    if (type == FILE_TYPE_DISK) {
        opened.regularFile = true;
        return opened;
    }
    if (type != FILE_TYPE_CHAR && type != FILE_TYPE_PIPE) {
        opened.failure = "it is " + kindName(stream.get());
        return opened;
    }
    const int descriptor = ::_open_osfhandle(reinterpret_cast<intptr_t>(stream.get()), _O_WRONLY | _O_BINARY);
    if (descriptor < 0) {
        opened.failure = systemMessage(ERROR_TOO_MANY_OPEN_FILES);
        return opened;
    }
    // The descriptor owns the handle from here on.
    stream.release();
    opened.descriptor = descriptor;
    return opened;
}

bool writeToStream(int descriptor, const char *data, qsizetype size, std::string &failure)
{
    const auto stream = reinterpret_cast<HANDLE>(::_get_osfhandle(descriptor));
    while (size > 0) {
        DWORD written = 0;
        if (!::WriteFile(stream, data, DWORD(std::min<qsizetype>(size, READ_CHUNK)), &written, nullptr)) {
            // A reader that went away: ERROR_NO_DATA, "the pipe is being closed".
            failure = systemMessage(int(::GetLastError()));
            return false;
        }
        data += written;
        size -= qsizetype(written);
    }
    return true;
}

bool closeStream(int descriptor, std::string &failure)
{
    if (::_close(descriptor) != 0) {
        failure = systemMessage(ERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}

} // namespace core
