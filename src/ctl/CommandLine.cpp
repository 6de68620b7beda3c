#include "ctl/CommandLine.h"

#include "ctl/ArgumentValues.h"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>

namespace ctl {
namespace {

const std::string VERSION = PELLAR_VERSION;

// What a command takes besides its options.
enum class Operand { None, Address, PlanFile };

struct CommandName {
    std::string_view name;
    Command command;
    Operand operand;
};

constexpr std::array<CommandName, 7> COMMANDS{{
    {"discover", Command::Discover, Operand::None},
    {"inventory", Command::Inventory, Operand::None},
    {"apply", Command::Apply, Operand::PlanFile},
    {"get", Command::Get, Operand::Address},
    {"set", Command::Set, Operand::Address},
    {"watch", Command::Watch, Operand::None},
    {"doctor", Command::Doctor, Operand::None},
}};

constexpr unsigned bit(Command command)
{
    return 1u << unsigned(command);
}

// The options and the commands that take each (a mask of their bits); a flag
// takes no value.
struct OptionRule {
    std::string_view name;
    bool takesValue;
    unsigned commands;
};

constexpr unsigned READING_COMMANDS = bit(Command::Get) | bit(Command::Set);
constexpr unsigned LISTING_COMMANDS = bit(Command::Discover) | bit(Command::Inventory);
constexpr std::array<OptionRule, 17> OPTIONS{{
    {"--wait", true, LISTING_COMMANDS | bit(Command::Apply)},
    {"--csv", false, LISTING_COMMANDS},
    {"--json", false,
     LISTING_COMMANDS | READING_COMMANDS | bit(Command::Watch) | bit(Command::Doctor) | bit(Command::Apply)},
    {"--dry-run", false, bit(Command::Apply)},
    {"--settle", true, bit(Command::Apply)},
    {"--results", true, bit(Command::Apply)},
    {"--timeout", true, READING_COMMANDS},
    {"--dhcp", true, bit(Command::Set)},
    {"--ntp", true, bit(Command::Set)},
    {"--hostname", true, bit(Command::Set)},
    {"--ip", true, bit(Command::Set)},
    {"--netmask", true, bit(Command::Set)},
    {"--gateway", true, bit(Command::Set)},
    {"--ntp-server", true, bit(Command::Set)},
    {"--no-verify", false, bit(Command::Set)},
    // Answered before a command is looked at.
    {"--help", false, 0},
    {"--version", false, 0},
}};

std::string_view commandText(Command command)
{
    for (const CommandName &entry : COMMANDS)
        if (entry.command == command)
            return entry.name;
    return {};
}

const OptionRule *ruleFor(std::string_view option)
{
    const auto found = std::find_if(OPTIONS.begin(), OPTIONS.end(),
                                    [option](const OptionRule &rule) { return rule.name == option; });
    return found == OPTIONS.end() ? nullptr : &*found;
}

bool wantsHelp(const std::vector<std::string> &arguments)
{
    for (const std::string &argument : arguments) {
        if (argument == "--")
            return false;
        if (argument == "--help" || argument == "-h")
            return true;
    }
    return false;
}

void takeOption(Invocation &invocation, std::string_view option, std::string_view value)
{
    SettingChanges &changes = invocation.changes;
    if (option == "--wait" || option == "--timeout")
        invocation.wait = secondsValue(option, value);
    else if (option == "--settle")
        invocation.settle = secondsValue(option, value);
    else if (option == "--dry-run")
        invocation.dryRun = true;
    else if (option == "--results") {
        if (value.empty())
            throw UsageError("--results wants a FILE");
        invocation.resultsFile = std::string(value);
    }
    else if (option == "--json")
        invocation.format = OutputFormat::Json;
    else if (option == "--csv")
        invocation.format = OutputFormat::Csv;
    else if (option == "--dhcp")
        changes.dhcp = onOffValue(option, value);
    else if (option == "--ntp")
        changes.ntp = onOffValue(option, value);
    else if (option == "--hostname")
        changes.hostName = hostNameValue(option, value);
    else if (option == "--ip")
        changes.ip = dottedValue(option, value);
    else if (option == "--netmask")
        changes.netmask = dottedValue(option, value);
    else if (option == "--gateway")
        changes.gateway = dottedValue(option, value);
    else if (option == "--ntp-server")
        changes.ntpServer = dottedValue(option, value);
    else if (option == "--no-verify")
        invocation.verify = false;
}

Command commandNamed(std::string_view name)
{
    for (const CommandName &entry : COMMANDS)
        if (entry.name == name)
            return entry.command;
    if (name.starts_with('-'))
        throw UsageError("the command comes first (discover, inventory, apply, get, set, watch or doctor), not "
                         + std::string(name));
    throw UsageError("no command \"" + std::string(name) + "\" (discover, inventory, apply, get, set, watch or doctor)");
}

} // namespace

bool SettingChanges::any() const
{
    return dhcp || ntp || hostName || ip || netmask || gateway || ntpServer;
}

void SettingChanges::applyTo(core::UnitSettings &settings) const
{
    settings.dhcp = dhcp.value_or(settings.dhcp);
    settings.ntp = ntp.value_or(settings.ntp);
    settings.hostName = hostName.value_or(settings.hostName);
    settings.ip = ip.value_or(settings.ip);
    settings.netmask = netmask.value_or(settings.netmask);
    settings.gateway = gateway.value_or(settings.gateway);
    settings.ntpServer = ntpServer.value_or(settings.ntpServer);
}

CommandLineResult parseCommandLine(const std::vector<std::string> &arguments)
{
    if (wantsHelp(arguments))
        return helpText();
    if (arguments.size() == 1 && arguments.front() == "--version")
        return "pellar-ctl " + VERSION + '\n';
    if (arguments.empty())
        throw UsageError("no command given (discover, inventory, apply, get, set, watch or doctor)");

    Invocation invocation;
    invocation.command = commandNamed(arguments.front());
    const std::string_view command = commandText(invocation.command);
    const Operand operand = std::find_if(COMMANDS.begin(), COMMANDS.end(), [&](const CommandName &entry) {
                                return entry.command == invocation.command;
                            })->operand;
    const std::string_view operandName = operand == Operand::PlanFile ? "PLAN" : "ADDRESS";

    std::optional<std::string> operandValue;
    std::set<std::string_view> given;
    bool optionsEnded = false;
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        std::string_view argument = arguments[index];
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !argument.starts_with('-')) {
            if (operand == Operand::None)
                throw UsageError(std::string(command) + " takes no ADDRESS, yet \"" + std::string(argument)
                                 + "\" was given");
            if (operandValue)
                throw UsageError(std::string(command) + " takes one " + std::string(operandName) + ", yet \""
                                 + *operandValue + "\" and \"" + std::string(argument) + "\" were given");
            operandValue = std::string(argument);
            continue;
        }
        std::optional<std::string_view> inlineValue;
        if (const auto equals = argument.find('='); equals != std::string_view::npos) {
            inlineValue = argument.substr(equals + 1);
            argument = argument.substr(0, equals);
        }
        const OptionRule *rule = ruleFor(argument);
        if (!rule)
            throw UsageError("unknown option " + std::string(argument));
        if ((rule->commands & bit(invocation.command)) == 0)
            throw UsageError(std::string(command) + " takes no " + std::string(argument));
        if (!given.insert(rule->name).second)
            throw UsageError(std::string(argument) + " is given twice");
        std::string_view value;
        if (rule->takesValue) {
            if (inlineValue)
                value = *inlineValue;
            else if (index + 1 < arguments.size())
                value = arguments[++index];
            else
                throw UsageError(std::string(argument) + " wants a value");
        } else if (inlineValue) {
            throw UsageError(std::string(argument) + " takes no value");
        }
        takeOption(invocation, argument, value);
    }

    if (given.contains("--json") && given.contains("--csv"))
        throw UsageError("--json and --csv exclude each other");
    if (operand == Operand::Address) {
        if (!operandValue)
            throw UsageError(std::string(command) + " wants the ADDRESS of a unit");
        checkUnitAddress(*operandValue);
        invocation.address = *operandValue;
    }
    if (operand == Operand::PlanFile) {
        if (!operandValue || operandValue->empty())
            throw UsageError(std::string(command) + " wants a PLAN file");
        invocation.planFile = *operandValue;
    }
    if (invocation.command == Command::Set && !invocation.changes.any())
        throw UsageError("set wants at least one value to change: --dhcp, --ntp, --hostname, --ip, --netmask, "
                         "--gateway or --ntp-server");
    return invocation;
}

std::string helpText()
{
    return R"(Usage: pellar-ctl COMMAND [OPTION]...
Finds units on the local network and reads, changes and watches their network
settings over UDP, for scripts and for the shell.

Commands:
  discover [--wait SECONDS] [--json|--csv]
                 send the discovery through every interface and list each unit
                 that answers within the wait (default 1 s): address, source
                 port, interface, name
  inventory [--wait SECONDS] [--json|--csv]
                 discover as above, then read every unit that answered at once:
                 one row per unit, keyed by MAC, with its eight settings and a
                 status (ok, conflict(N), foreign-subnet, incomplete:ITEMS)
  apply PLAN [--dry-run] [--wait SECONDS] [--settle SECONDS] [--json]
            [--results FILE]
                 take inventory, then give each unit of the plan (a CSV keyed by
                 MAC, such as an inventory file) the settings its row asks, one
                 unit after another, each read back by MAC; stops when a unit
                 changes unasked. --dry-run tells what would change, sends none
  get ADDRESS [--timeout SECONDS] [--json]
                 read the unit's settings: the eight queries, then answers from
                 ADDRESS for up to the timeout (default 1 s)
  set ADDRESS [--dhcp on|off] [--ntp on|off] [--hostname NAME] [--ip A]
              [--netmask A] [--gateway A] [--ntp-server A] [--no-verify]
              [--timeout SECONDS] [--json]
                 read the unit, change only the values given, send the seven
                 setting messages, then read it back and tell what differs
  watch [--json] print every unit message as it arrives, until interrupted
  doctor [--json]
                 check port 33333, the interfaces and one discovery; when no
                 unit answers, tell the likeliest cause (firewall, reverse-path
                 filter, VPN) and its fix

ADDRESS is a dotted IPv4 address or a host name. NAME is at most 12
characters of Latin-1, no control characters. A is a dotted IPv4 address.

Options:
  -h, --help     show this help and end
  --version      show the version and end

Exit status: 0 done, 1 socket failure or output not written, 2 bad
arguments or plan refused, 3 no or incomplete answer (inventory: no unit, or
one read incompletely; apply: a row not found or refused), 4 verification
found a difference (apply: or a unit changed unasked), 5 sent but could not
verify. See pellar-ctl(1).
)";
}

} // namespace ctl
