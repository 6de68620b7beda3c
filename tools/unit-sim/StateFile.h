#pragma once
// The units' state as key=value lines, for tests and scripts that want to see
// what a unit took without asking it over the network.

#include "SimUnit.h"

#include <string>
#include <vector>

namespace unitsim {

std::string stateText(const std::vector<SimUnit> &units);

// Replaces the file as a whole (a temporary file renamed over it), so that a
// reader never sees half of it. Throws std::runtime_error on failure.
void writeStateFile(const std::string &path, const std::vector<SimUnit> &units);

} // namespace unitsim
