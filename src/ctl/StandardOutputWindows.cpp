#include "ctl/StandardOutput.h"

#include <QString>

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace ctl {
namespace {

// GetLastError()'s number of the first write that failed; 0 while none has.
DWORD firstFailure = 0;
// What one WriteFile() is given at most.
constexpr std::size_t WRITE_CHUNK = std::size_t(1) << 20;

bool isConsole(HANDLE handle)
{
    DWORD mode = 0;
    return ::GetConsoleMode(handle, &mode) != 0;
}

bool fail(DWORD error)
{
    firstFailure = error;
    return false;
}

} // namespace

void guardStandardInput() {}

void guardStandardOutput() {}

// A console shows the bytes of WriteFile() in its code page, which is seldom
// UTF-8: it is given the text as UTF-16. Anything else (a file, a pipe) gets
// the bytes; a full disk and a pipe whose reader went away fail the write,
// as Windows has no SIGPIPE.
bool writeStandardOutput(std::string_view text)
{
    if (firstFailure != 0)
        return false;
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (output == INVALID_HANDLE_VALUE || output == nullptr)
        return fail(ERROR_INVALID_HANDLE);
    if (isConsole(output)) {
        const std::wstring wide = QString::fromUtf8(text.data(), qsizetype(text.size())).toStdWString();
        std::wstring_view left(wide);
        while (!left.empty()) {
            DWORD written = 0;
            if (!::WriteConsoleW(output, left.data(), DWORD(std::min(left.size(), WRITE_CHUNK)), &written, nullptr))
                return fail(::GetLastError());
            left.remove_prefix(written);
        }
        return true;
    }
    while (!text.empty()) {
        DWORD written = 0;
        if (!::WriteFile(output, text.data(), DWORD(std::min(text.size(), WRITE_CHUNK)), &written, nullptr))
            return fail(::GetLastError());
        text.remove_prefix(written);
    }
    return true;
}

int standardOutputError()
{
    if (firstFailure == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout)))
        firstFailure = ERROR_WRITE_FAULT;
    return int(firstFailure);
}

bool standardErrorTakesEscapes()
{
    const HANDLE errors = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (errors == INVALID_HANDLE_VALUE || errors == nullptr || !::GetConsoleMode(errors, &mode))
        return false;
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0
           || ::SetConsoleMode(errors, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

} // namespace ctl
