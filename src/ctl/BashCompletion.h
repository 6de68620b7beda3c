#pragma once
// pellar-ctl's bash completion, written from its command table at build
// time: a plain bash script that offers each command's own options once,
// the choices of a value that has them (on/off), file names for a PLAN or a
// FILE, and the known hosts for an ADDRESS where bash-completion gives them.

#include <string>

namespace ctl {

std::string bashCompletion();

} // namespace ctl
