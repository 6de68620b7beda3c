#pragma once
// Where the instances of one user meet: a folder that only this user can enter,
// so that no other account can read or change an instance list or reach an
// instance's socket.

#include <QString>

#include <optional>

namespace core {

// The private folder for instance lists and sockets, made on demand: inside the
// user's runtime folder (XDG_RUNTIME_DIR) when there is one, otherwise in the
// temporary folder; on Windows in the user's local application data. A folder of ours that a umask or a hand closed to
// us too is opened to us again. Nothing when no folder can be trusted.
std::optional<QString> instanceFolder();

// A real folder (not a symbolic link) owned by this user that this user may
// enter, read and write and nobody else may.
bool isPrivateFolder(const QString &path);

} // namespace core
