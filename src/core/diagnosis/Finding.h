#pragma once
// What a check on an empty discovery concludes: a likely reason why no unit
// was heard, how sure the check is of it, and what the user can do.

#include <string>
#include <string_view>
#include <vector>

namespace core {

// In the order a verdict prefers them when they are equally sure: a held
// port or no interface stop every discovery; a drop the kernel counted
// comes next; a firewall is the most common cause on a desktop, a VPN the
// least direct.
enum class Cause {
    PortHeld,
    NoBroadcastInterface,
    ReversePathFilter,
    Firewall,
    VpnRoute,
};

// Measured: the kernel counted it. Likely: the configuration drops the
// answers. Possible: it may, and what would tell needs an administrator.
enum class Certainty {
    Measured,
    Likely,
    Possible,
};

struct Finding {
    Cause cause = Cause::PortHeld;
    Certainty certainty = Certainty::Possible;
    std::string text; // one sentence
    std::string fix;  // one or two sentences, with the commands
};

// One check's outcome: what it looked at, in lines, and what it concluded.
struct CheckReport {
    std::string title;
    std::vector<std::string> notes;
    std::vector<Finding> findings;
};

std::string_view certaintyText(Certainty certainty);

} // namespace core
