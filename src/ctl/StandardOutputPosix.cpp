#include "ctl/StandardOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace ctl {
namespace {

// The errno of the first write that failed; 0 while none has.
int firstFailure = 0;

} // namespace

void guardStandardInput()
{
    if (::fcntl(STDIN_FILENO, F_GETFD) != -1 || errno != EBADF)
        return;
    // The lowest free descriptor: standard input's own.
    const int placeholder = ::open("/dev/null", O_RDONLY);
    if (placeholder > STDIN_FILENO) {
        ::dup2(placeholder, STDIN_FILENO);
        ::close(placeholder);
    }
}

void guardStandardOutput()
{
    if (::fcntl(STDOUT_FILENO, F_GETFD) != -1 || errno != EBADF)
        return;
    // Read-only on purpose: every write fails with EBADF, as it would have
    // on the closed descriptor.
    const int placeholder = ::open("/dev/null", O_RDONLY);
    if (placeholder < 0 || placeholder == STDOUT_FILENO)
        return;
    // Standard input was closed as well and took the lower descriptor.
    ::dup2(placeholder, STDOUT_FILENO);
    ::close(placeholder);
}

bool writeStandardOutput(std::string_view text)
{
    if (firstFailure != 0)
        return false;
    while (!text.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            firstFailure = errno;
            return false;
        }
        text.remove_prefix(std::size_t(written));
    }
    return true;
}

int standardOutputError()
{
    if (firstFailure == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout)))
        firstFailure = errno != 0 ? errno : EIO;
    return firstFailure;
}

bool standardErrorTakesEscapes()
{
    return ::isatty(STDERR_FILENO) == 1;
}

} // namespace ctl
