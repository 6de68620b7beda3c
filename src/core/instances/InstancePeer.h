#pragma once
// Whether the process at the other end of an instance's local socket is one
// of this user's. The folder, or on Windows the pipe's access list
// (QLocalServer::UserAccessOption), already keeps other users out; on POSIX
// this holds even if the folder's mode were ever loosened.

#include <QtGlobal>

namespace core {

bool isFromThisUser(qintptr socketDescriptor);

} // namespace core
