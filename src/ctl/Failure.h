#pragma once
// A socket failure on pellar-ctl's standard error: the text the program
// shows in its boxes, and for a held listening port whom to close.

#include "core/net/LinkError.h"

namespace ctl {

// The failure's text on one line.
std::string failureText(const core::LinkError &failure);

// Writes the failure and returns EXIT_SOCKET_FAILURE.
int reportSocketFailure(const core::LinkError &failure);

// "pellar-ctl: " and the line, on standard error.
void complain(const std::string &line);

} // namespace ctl
