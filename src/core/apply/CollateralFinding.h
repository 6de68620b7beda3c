#pragma once
// A unit that changed without being sent its settings, as a run of a plan
// finds it, and where it answered when it was looked for after the run: the
// technician recovers it there.

#include "core/message/Ipv4.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace core {

// An address on an interface where a discovery and a reading after the run
// heard units.
struct UnitPlace {
    Ipv4Address address;
    unsigned interfaceIndex = 0;
    // Discovery answers from there: more than one, several units share it.
    std::size_t answers = 1;
    // The other units of the inventory last known there, when several
    // answer there (indices in the inventory).
    std::vector<std::size_t> beside;
};

struct Whereabouts {
    std::string failure;            // why it could not be looked for; empty when it was
    std::vector<UnitPlace> foundAt; // where the reading answered with its MAC
    // Where several units answer and the reading heard another MAC: it may
    // be one of them. Only while it was found nowhere.
    std::vector<UnitPlace> shared;
    bool namesInterfaces = false; // the units answered on more than one interface
};

struct CollateralFinding {
    std::size_t unit = 0; // in the inventory
    std::string change;   // what changed, UTF-8 and unescaped
    // The row whose settings it most likely took: the one sent these values,
    // or else the last one sent.
    std::optional<std::size_t> cause;
    // Where it answers after the run; none until it was looked for.
    std::optional<Whereabouts> now;
};

} // namespace core
