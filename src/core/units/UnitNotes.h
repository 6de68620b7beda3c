#pragma once
// What the units window says about a unit beyond its settings: the worst of
// its status flags, how it compares with the previous reading, and, for a
// person hovering over it, what each means and what to do about it.

#include "core/fleet/FleetUnit.h"
#include "core/message/Ipv4.h"

#include <QString>

namespace core {

// Worst first: a view shows the first that applies.
enum class StatusKind { Conflict, Incomplete, ForeignSubnet, Ok };
StatusKind statusKind(const FleetUnit &unit);

// Against the previous reading of this session, by MAC.
enum class UnitMark {
    None,  // as before, or nothing to compare with
    New,   // no unit with its MAC answered the previous reading
    Moved, // its MAC answered the previous reading at another address or interface
    Gone   // its MAC answered the previous reading, not this one
};

// "new", "moved", "gone"; "" for None.
QString markWord(UnitMark mark);

struct FormerPlace {
    Ipv4Address address;
    QString interface; // "" when not known
};

// One paragraph per status flag (or one for "ok"), then one for the mark.
QString unitNoteText(const FleetUnit &unit, UnitMark mark, const FormerPlace &former);

} // namespace core
