#pragma once
// Where the instances of one user meet: a folder that only this user can enter,
// so that no other account can read or change an instance list or reach an
// instance's socket.

#include <QString>

#include <optional>

namespace core {

// The private folder for instance lists and sockets, made on demand: inside the
// user's runtime folder (XDG_RUNTIME_DIR) when there is one, otherwise in the
// temporary folder. Nothing when no folder can be trusted.
std::optional<QString> instanceFolder();

// A real folder (not a symbolic link) owned by this user that nobody else may
// enter, read or write.
bool isPrivateFolder(const QString &path);

} // namespace core
