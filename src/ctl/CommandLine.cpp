/*
 * Turns the argument list into an Invocation, or into a text to print, and throws UsageError for
 * whatever breaks a rule. Help and a lone version request are answered first; then the first
 * argument picks a command entry and one pass sorts the rest into operand and options. The table's
 * entries decide which options a command takes, and takeOption writes each accepted one into the
 * Invocation. Rules that need the whole line, such as exclusions and a missing operand, are
 * checked after that pass.
 */
#include "ctl/CommandLine.h"

#include "core/text/TerminalText.h"
#include "ctl/ArgumentValues.h"
#include "ctl/CommandTable.h"

#include <set>
#include <string_view>

namespace ctl {
namespace {

const std::string VERSION = PELLAR_VERSION;

// Scans the whole line before anything is parsed, so "get --bogus -h" shows the help instead of an
// error. What follows "--" is operand text and is not looked at.
bool wantsHelp(const std::vector<std::string> &arguments)
{
    const OptionEntry &help = optionEntry(OptionId::Help);
    for (const std::string &argument : arguments) {
        if (argument == "--")
            return false;
        if (argument == help.name || argument == help.shortName)
            return true;
    }
    return false;
}

// Relies on the caller having checked that the command takes the option and that it was not given
// before. For a flag the value is empty and unused.
void takeOption(Invocation &invocation, const OptionEntry &option, std::string_view value)
{
    SettingChanges &changes = invocation.changes;
    const std::string_view name = option.name;
    switch (option.id) {
    // Both may share one field because no command takes both: --timeout belongs to get and set,
    // --wait to discover, inventory and apply.
    case OptionId::Wait:
    case OptionId::Timeout: invocation.wait = secondsValue(name, value); break;
    case OptionId::Settle: invocation.settle = secondsValue(name, value); break;
    case OptionId::DryRun: invocation.dryRun = true; break;
    case OptionId::Results:
        // "--results=" arrives here with an empty value.
        if (value.empty())
            throw UsageError(std::string(name) + " wants a " + std::string(option.valueName));
        invocation.resultsFile = std::string(value);
        break;
    case OptionId::Json: invocation.format = OutputFormat::Json; break;
    case OptionId::Csv: invocation.format = OutputFormat::Csv; break;
    // Dereferencing is valid because settingOption fills the item in for each entry with this id.
    case OptionId::Setting: changes.setValue(*option.setting, settingValue(*option.setting, name, value)); break;
    case OptionId::NoVerify: invocation.verify = false; break;
    case OptionId::Help:
    case OptionId::Version: break; // taken by no command
    }
}

const CommandEntry &commandNamed(std::string_view name)
{
    for (const CommandEntry &entry : commandTable())
        if (entry.name == name)
            return entry;
    // Catches "--json get", where calling --json an unknown command would mislead.
    if (name.starts_with('-'))
        throw UsageError("the command comes first (" + commandNames() + "), not " + core::terminalUtf8(name));
    throw UsageError("no command " + quotedArgument(name) + " (" + commandNames() + ")");
}

// The options that exclude another, both given.
void checkExclusions(const std::set<std::string_view> &given)
{
    // One entry of a pair is enough: --json names --csv, and as the set has no order, either may
    // come first on the line.
    for (const OptionEntry &option : optionTable())
        if (!option.excludes.empty() && given.contains(option.name) && given.contains(option.excludes))
            throw UsageError(std::string(option.name) + " and " + std::string(option.excludes) + " exclude each other");
}

std::string settingOptionNames()
{
    std::vector<std::string_view> names;
    for (const OptionEntry &option : optionTable())
        if (option.setting)
            names.push_back(option.name);
    return listed(names);
}

} // namespace

CommandLineResult parseCommandLine(const std::vector<std::string> &arguments)
{
    if (wantsHelp(arguments))
        return helpText();
    // Only as the sole argument; "--version get" goes on to commandNamed and is refused there.
    if (arguments.size() == 1 && arguments.front() == optionEntry(OptionId::Version).name)
        return "pellar-ctl " + VERSION + '\n';
    // Must come before front() is read below, which needs at least one argument.
    if (arguments.empty())
        throw UsageError("no command given (" + commandNames() + ")");

    Invocation invocation;
    const CommandEntry &entry = commandNamed(arguments.front());
    invocation.command = entry.command;
    const std::string_view command = entry.name;
    const Operand operand = entry.operand;

    std::optional<std::string> operandValue;
    // Holds the table's names, not the user's text, so "--wait 1" and "--wait=2" count as the same
    // option.
    std::set<std::string_view> given;
    bool optionsEnded = false;
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        std::string_view argument = arguments[index];
        // Only the first "--" is a separator; a second one is an operand.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Without this exception "-" would be looked up as an option, as it is for commands that
        // do not read standard input.
        const bool standardInput = entry.operandFromStandardInput && argument == STANDARD_INPUT_OPERAND;
        if (optionsEnded || !argument.starts_with('-') || standardInput) {
            if (operand == Operand::None)
                throw UsageError(std::string(command) + " takes no ADDRESS, yet " + quotedArgument(argument)
                                 + " was given");
            if (operandValue)
                throw UsageError(std::string(command) + " takes one " + std::string(operandName(operand)) + ", yet "
                                 + quotedArgument(*operandValue) + " and " + quotedArgument(argument) + " were given");
            operandValue = std::string(argument);
            continue;
        }
        // Optional, so that "--wait=" (an empty value) differs from "--wait" (value in the next
        // argument).
        std::optional<std::string_view> inlineValue;
        // Splits at the first '=', so "--results=a=b.csv" names the file a=b.csv.
        if (const auto equals = argument.find('='); equals != std::string_view::npos) {
            inlineValue = argument.substr(equals + 1);
            argument = argument.substr(0, equals);
        }
        const OptionEntry *option = optionNamed(argument);
        if (!option)
            throw UsageError("unknown option " + core::terminalUtf8(argument));
        if (!takes(entry, *option))
            throw UsageError(std::string(command) + " takes no " + std::string(option->name));
        if (!given.insert(option->name).second)
            throw UsageError(std::string(option->name) + " is given twice");
        std::string_view value;
        // The next argument is consumed whatever it looks like, and advancing the index keeps the
        // loop from reading it again.
        if (option->value != OptionValue::None) {
            if (inlineValue)
                value = *inlineValue;
            else if (index + 1 < arguments.size())
                value = arguments[++index];
            else
                throw UsageError(std::string(option->name) + " wants a value");
        } else if (inlineValue) {
            throw UsageError(std::string(option->name) + " takes no value");
        }
        takeOption(invocation, *option, value);
    }

    checkExclusions(given);
    if (operand == Operand::Address) {
        if (!operandValue)
            throw UsageError(std::string(command) + " wants the ADDRESS of a unit");
        checkUnitAddress(*operandValue);
        invocation.address = *operandValue;
    }
    if (operand == Operand::PlanFile) {
        // An empty operand, as in apply "", counts as none.
        if (!operandValue || operandValue->empty())
            throw UsageError(std::string(command) + " wants a PLAN file");
        invocation.planFile = *operandValue;
    }
    // Options that change no setting do not count, so set with only --no-verify ends here.
    if (invocation.command == Command::Set && !invocation.changes.any())
        throw UsageError("set wants at least one value to change: " + settingOptionNames());
    return invocation;
}

} // namespace ctl
