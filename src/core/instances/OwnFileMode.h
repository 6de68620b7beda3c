#pragma once
// Files and folders of our own whose mode a umask or a hand has made wrong:
// they are put right through a descriptor, so that what is checked is what is
// changed, never a link or a file swapped in between. POSIX alone: Windows
// keeps access lists, not modes.

#include <sys/types.h>

namespace core {

// Opens path without following a link (flags as for open(2), O_NOFOLLOW and
// O_CLOEXEC added); a file of this user that its mode keeps us out of is given
// `mode` first, unless it has one of `refusedBits`. -1 with errno set when it
// cannot be opened.
int openOwnMending(const char *path, int flags, mode_t mode, mode_t refusedBits = 0);

// Gives fd's file `mode` when it belongs to this user and has another. False
// when it belongs to someone else, has one of `refusedBits` or cannot be
// changed.
bool mendOwnMode(int fd, mode_t mode, mode_t refusedBits = 0);

} // namespace core
