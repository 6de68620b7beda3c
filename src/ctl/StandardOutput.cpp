/*
 * Writes a text to descriptor 1 until the system has taken all of it.
 */
#include "ctl/StandardOutput.h"

#include <unistd.h>

#include <cerrno>

namespace ctl {

bool writeStandardOutput(std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // One write may take only part of the text.
        text.remove_prefix(std::size_t(written));
    }
    return true;
}

} // namespace ctl
