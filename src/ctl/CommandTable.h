#pragma once
// pellar-ctl's commands and options, held once: the parser takes its rules
// from here, and the help text and the bash completion are written from it,
// so that none of them offers what another does not know.

#include "core/settings/SettingTable.h"
#include "ctl/CommandLine.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ctl {

// What a command takes besides its options.
enum class Operand { None, Address, PlanFile };

// In a summary, the number of setting items and of those a unit can be
// given, spelled out when shown.
inline constexpr std::string_view ITEMS_MARK = "{items}";
inline constexpr std::string_view SETTABLE_MARK = "{settable}";

// The operand that stands for standard input, for a command whose operand
// may be read from there.
inline constexpr std::string_view STANDARD_INPUT_OPERAND = "-";

struct CommandEntry {
    std::string_view name;
    Command command;
    Operand operand = Operand::None;
    std::string_view summary; // one paragraph; the help wraps it and spells its marks out
    // The operand may be STANDARD_INPUT_OPERAND: what it names is read from
    // standard input (a plan generated and piped in).
    bool operandFromStandardInput = false;
};

enum class OptionId {
    DryRun,
    Wait,
    Settle,
    Setting, // one per item a unit can be given, from the settings' table
    NoVerify,
    Timeout,
    Json,
    Csv,
    Results,
    Help,
    Version,
};

// How an option's value is given, which is also how it is completed.
enum class OptionValue {
    None,   // a flag
    Free,   // the user's own: nothing to offer
    Choice, // one of its choices
    File,   // a file name
};

struct OptionEntry {
    OptionId id = OptionId::Help;
    std::string_view name;
    std::string_view shortName = {}; // "-h", or empty
    OptionValue value = OptionValue::None;
    std::string_view valueName = {}; // SECONDS, NAME, A, FILE; a choice shows its words joined by '|'
    std::string_view choices = {};   // blank-separated
    unsigned commands = 0;           // commandBit()s; 0: answered before any command is looked at
    std::string_view excludes = {};  // an option it cannot go with: a synopsis shows [this|that]
    std::optional<core::SettingItem> setting = {}; // what `set` changes with it; it wants one such at least
    std::string_view description = {};
};

constexpr unsigned commandBit(Command command)
{
    return 1u << unsigned(command);
}

std::span<const CommandEntry> commandTable();
std::span<const OptionEntry> optionTable();

const CommandEntry &commandEntry(Command command);
// Not for OptionId::Setting, of which there are several.
const OptionEntry &optionEntry(OptionId id);
// The option of this name (not its short name), or null.
const OptionEntry *optionNamed(std::string_view name);

bool takes(const CommandEntry &command, const OptionEntry &option);
// The command's summary as the help shows it, its marks spelled out.
std::string summaryText(const CommandEntry &command);
// "ADDRESS", "PLAN", or empty.
std::string_view operandName(Operand operand);
// The operand as a synopsis shows it: "ADDRESS", "PLAN|-", or empty.
std::string operandText(const CommandEntry &command);
// The value as a synopsis shows it: "SECONDS", "on|off"; empty for a flag.
std::string valueText(const OptionEntry &option);
// The names joined as a message offers them: "a, b or c".
std::string listed(std::span<const std::string_view> names);
// Every command's name, as a message lists them.
std::string commandNames();

} // namespace ctl
