#pragma once
// The command line of unit-sim.

#include "SimAddress.h"
#include "SimUnit.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace unitsim {

inline constexpr int EXIT_USAGE = 2;
// Ten thousand: a site as large as the program is measured reading at once.
inline constexpr std::size_t MAX_UNITS = 10'000;
inline constexpr Octets DEFAULT_FIRST_ADDRESS{127, 0, 0, 2};

// A command line that cannot be run; main() ends with EXIT_USAGE.
class UsageError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Which units take a setting that is broadcast: real units keep their own
// state, so a tool must be tried against each of these.
enum class BroadcastSettingRule {
    LastAddressed,     // the unit this sender last addressed by unicast
    EveryAddressed,    // every unit this sender ever addressed by unicast
    RecentlyAddressed, // every unit this sender addressed within the last recentSeconds
};

struct SimOptions {
    bool helpWanted = false;
    std::vector<std::string> names;    // one per unit, defaults filled in
    std::vector<Octets> addresses;     // one per unit, in order; several may share one
    std::vector<MacBytes> macs;        // one per unit, defaults filled in
    std::set<std::size_t> silentUnits; // 1-based unit numbers
    std::set<std::size_t> settingsIgnoringUnits;
    std::set<std::size_t> movingUnits;
    std::map<std::size_t, std::set<std::uint8_t>> unansweredItems; // unit number -> item codes
    std::string stateFile;                                         // empty: none is written
    double durationSeconds = 0;                                    // 0: until signalled
    bool testLan = false;                                          // inside a unit namespace of scripts/two-lans
    bool answerBroadcast = false;                                  // answers go to 255.255.255.255, not to the sender
    BroadcastSettingRule broadcastSettings = BroadcastSettingRule::LastAddressed;
    double recentSeconds = 0; // for RecentlyAddressed
};

// Arguments without the program name. Throws UsageError.
SimOptions parseOptions(const std::vector<std::string_view> &arguments);

// The parser's help with what a unit does, its output and its exit codes.
// Only while a QCoreApplication exists: the usage line names the program from it.
std::string helpText();

} // namespace unitsim
