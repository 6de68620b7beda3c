#pragma once
// The command line of pellar-ctl: which command, on which unit, with which
// values. Everything is checked here, before a socket exists, so that a bad
// command line sends nothing.

#include "core/message/Ipv4.h"
#include "core/message/UnitMessage.h"
#include "core/settings/SettingTable.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace ctl {

enum class Command { Discover, Get, Set, Watch, Doctor, Inventory, Apply };
enum class OutputFormat { People, Json, Csv };

// A command line that cannot be run: pellar-ctl ends with EXIT_BAD_ARGUMENTS.
class UsageError final : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The values `set` was given; the others stay as the unit reported them.
using core::SettingChanges;

struct Invocation {
    Command command = Command::Discover;
    OutputFormat format = OutputFormat::People;
    std::string address; // get and set: dotted, or a host name for the resolver
    std::string planFile; // apply: the plan's path, as given
    // discover and inventory: how long discovery answers are collected; get and set: how long
    // answers are awaited after the last query.
    std::chrono::milliseconds wait{1000};
    SettingChanges changes;
    bool verify = true;
    // apply: send nothing, tell what would be sent.
    bool dryRun = false;
    // apply: how long a unit's read-back is asked again until it reads as
    // sent: a real unit may take a while to take its new address.
    std::chrono::milliseconds settle{3000};
    // apply: where to write the plan's rows with each one's result.
    std::optional<std::string> resultsFile;
};

// Either what to run, or a text to print before ending with EXIT_DONE
// (--help, --version). Throws UsageError.
using CommandLineResult = std::variant<Invocation, std::string>;
CommandLineResult parseCommandLine(const std::vector<std::string> &arguments); // without the program's name

std::string helpText();

} // namespace ctl
