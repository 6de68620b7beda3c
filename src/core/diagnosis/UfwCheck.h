#pragma once
// ufw, as its files say: whether it starts at boot, whether what it does not
// allow is dropped, and whether its rules allow the answers in. Every answer
// arrives at port 33333 and none counts as a reply for the connection
// tracker (the discovery went to a broadcast address), so only a rule lets
// them in.

#include "core/diagnosis/Finding.h"
#include "core/diagnosis/SystemFiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace core {

CheckReport checkUfw(const SystemFiles &files, const std::vector<std::string> &interfaces, std::uint16_t port);

} // namespace core
