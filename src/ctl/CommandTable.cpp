/*
 * Holds the commands and options as compile-time tables, with the lookups and short texts that the
 * parser and the help build on. The option table is joined from three parts: fixed entries, one
 * entry for each settable item, then more fixed entries. A static assertion proves that the tables
 * are complete and free of duplicates, and commandEntry and optionEntry rely on it when they
 * dereference a search result unchecked. Which command takes which option is a bit mask in the
 * option's entry, tested by takes.
 */
#include "ctl/CommandTable.h"

#include "core/text/CountWords.h"

#include <algorithm>
#include <array>
#include <utility>

namespace ctl {
namespace {

// In the order the help lists them and the completion offers them.
constexpr auto COMMANDS = std::to_array<CommandEntry>({
    {"discover", Command::Discover, Operand::None,
     "send the discovery through every interface and list each unit that answers within the wait (default 1 s): "
     "address, source port, interface, name"},
    {"inventory", Command::Inventory, Operand::None,
     "discover as above, then read every unit that answered at once: one row per unit, keyed by MAC, with its {items} "
     "settings and a status (ok, conflict(N), foreign-subnet, incomplete:ITEMS)"},
    {"apply", Command::Apply, Operand::PlanFile,
     "take inventory, then give each unit of the plan (a CSV keyed by MAC, such as an inventory file) the settings "
     "its row asks, one unit after another, each read back by MAC; stops when a unit changes unasked. --dry-run "
     "only tells what would change. PLAN - reads the plan from standard input",
     true},
    {"get", Command::Get, Operand::Address,
     "read the unit's settings: the {items} queries, then answers from ADDRESS for up to the timeout (default 1 s)"},
    {"set", Command::Set, Operand::Address,
     "read the unit, change only the values given, send the {settable} setting messages, then read it back and tell "
     "what differs"},
    {"watch", Command::Watch, Operand::None, "print every unit message as it arrives, until interrupted"},
    {"doctor", Command::Doctor, Operand::None,
     "check port 33333, the interfaces and one discovery; when no unit answers, tell the likeliest cause (firewall, "
     "reverse-path filter, VPN) and its fix"},
});

// Each command's bit is its place in the enum: Discover is bit 0 and Inventory bit 5, so LISTING
// is 1 | 32 = 33.
constexpr unsigned LISTING = commandBit(Command::Discover) | commandBit(Command::Inventory);
constexpr unsigned READING = commandBit(Command::Get) | commandBit(Command::Set);
constexpr unsigned APPLY = commandBit(Command::Apply);
constexpr unsigned SET = commandBit(Command::Set);
// Spelled out by hand: a new command must be added here or to one of the groups, else it refuses
// --json. With the present seven commands the mask is 127.
constexpr unsigned EVERY_COMMAND = LISTING | READING | APPLY | commandBit(Command::Watch) | commandBit(Command::Doctor);
// Blank-separated, as valueText expects of choices.
constexpr std::string_view ON_OFF = "on off";

// `set`'s option for an item: its name and help from the settings' table,
// its value from the item's kind.
constexpr OptionEntry settingOption(core::SettingItem item)
{
    const core::SettingDescriptor &row = core::descriptor(item);
    // Fields not named here keep their defaults, so the entry is a flag without a value until the
    // switch below says otherwise.
    OptionEntry option{.id = OptionId::Setting,
                       .name = row.option,
                       .commands = SET,
                       .setting = item,
                       .description = row.optionHelp};
    // There is no default label, so a compiler that checks switches over enums can point out a new
    // kind.
    switch (core::kindOf(item)) {
    case core::SettingKind::Flag:
        option.value = OptionValue::Choice;
        option.choices = ON_OFF;
        break;
    case core::SettingKind::HostName:
        option.value = OptionValue::Free;
        option.valueName = "NAME";
        break;
    case core::SettingKind::Address:
        option.value = OptionValue::Free;
        option.valueName = "A";
        break;
    case core::SettingKind::Mac: break;
    }
    return option;
}

// In the order each command's synopsis shows its options and the completion
// offers them: these, the settings, then the rest.
constexpr auto OPTIONS_BEFORE_SETTINGS = std::to_array<OptionEntry>({
    {.id = OptionId::DryRun,
     .name = "--dry-run",
     .commands = APPLY,
     .description = "tell what would change; send no setting"},
    {.id = OptionId::Wait,
     .name = "--wait",
     .value = OptionValue::Free,
     .valueName = "SECONDS",
     .commands = LISTING | APPLY,
     .description = "how long discovery answers are collected (default 1 s)"},
    {.id = OptionId::Settle,
     .name = "--settle",
     .value = OptionValue::Free,
     .valueName = "SECONDS",
     .commands = APPLY,
     .description = "how long a unit's read-back is asked again until it reads as sent (default 3 s)"},
});

// Only --json carries the exclusion; the parser and the synopsis both find the pair from that one
// side. --help and --version name no command, so their mask is 0 and takes refuses them for each
// command.
constexpr auto OPTIONS_AFTER_SETTINGS = std::to_array<OptionEntry>({
    {.id = OptionId::NoVerify,
     .name = "--no-verify",
     .commands = SET,
     .description = "send without reading the unit back"},
    {.id = OptionId::Timeout,
     .name = "--timeout",
     .value = OptionValue::Free,
     .valueName = "SECONDS",
     .commands = READING,
     .description = "the wait for answers after the last query (default 1 s)"},
    {.id = OptionId::Json,
     .name = "--json",
     .commands = EVERY_COMMAND,
     .excludes = "--csv",
     .description = "one JSON document instead of text for people (watch: one object a line)"},
    {.id = OptionId::Csv,
     .name = "--csv",
     .commands = LISTING,
     .description = "CSV with a header line, its cells guarded for spreadsheets"},
    {.id = OptionId::Results,
     .name = "--results",
     .value = OptionValue::File,
     .valueName = "FILE",
     .commands = APPLY,
     .description = "write the plan's rows to FILE, each with its result in a last column"},
    {.id = OptionId::Help, .name = "--help", .shortName = "-h", .description = "show this help and end"},
    {.id = OptionId::Version, .name = "--version", .description = "show the version and end"},
});

// A lambda called on the spot, so that the joined table is still a constant the assertion below
// can examine.
constexpr auto OPTIONS = [] {
    // Sized as the sum of the three parts, which therefore fill it exactly; an entry added to a
    // part needs no change here.
    std::array<OptionEntry,
               OPTIONS_BEFORE_SETTINGS.size() + core::SETTABLE_ITEMS.size() + OPTIONS_AFTER_SETTINGS.size()>
        options{};
    // Each step returns the place after its last entry, where the next part begins.
    auto next = std::copy(OPTIONS_BEFORE_SETTINGS.begin(), OPTIONS_BEFORE_SETTINGS.end(), options.begin());
    next = std::transform(core::SETTABLE_ITEMS.begin(), core::SETTABLE_ITEMS.end(), next, settingOption);
    std::copy(OPTIONS_AFTER_SETTINGS.begin(), OPTIONS_AFTER_SETTINGS.end(), next);
    return options;
}();

// Each command and each option once, a setting's once per item, as the
// lookups below take for granted (the enums' last values are Apply and
// Version).
constexpr bool eachListedOnce()
{
    // Walks the enum by number up to Apply. A command added after Apply goes unchecked until this
    // bound is moved, and the same holds for Version in the next loop.
    for (int command = 0; command <= int(Command::Apply); ++command)
        if (std::count_if(COMMANDS.begin(), COMMANDS.end(),
                          [command](const CommandEntry &entry) { return int(entry.command) == command; })
            != 1)
            return false;
    // Setting is left out because its id appears once per settable item; those entries are counted
    // by item in the last loop.
    for (int id = 0; id <= int(OptionId::Version); ++id)
        if (id != int(OptionId::Setting)
            && std::count_if(OPTIONS.begin(), OPTIONS.end(), [id](const OptionEntry &entry) {
                   return int(entry.id) == id;
               }) != 1)
            return false;
    // An option without a setting holds an empty optional, which equals no item, so only the
    // setting entries can match.
    for (const core::SettingItem item : core::SETTABLE_ITEMS)
        if (std::count_if(OPTIONS.begin(), OPTIONS.end(),
                          [item](const OptionEntry &entry) { return entry.setting == item; })
            != 1)
            return false;
    return true;
}
// Breaks the build instead of letting a lookup below run off the end of its table.
static_assert(eachListedOnce(), "a command or an option is missing from its table, or listed twice");

} // namespace

// The span points at a constant with static lifetime, so references and name views taken from it
// stay valid for the whole run; the parser keeps such views.
std::span<const CommandEntry> commandTable()
{
    return COMMANDS;
}

// The order is that of the joined table, and the help prints options in it.
std::span<const OptionEntry> optionTable()
{
    return OPTIONS;
}

// The search cannot reach the end for a named command, as eachListedOnce has shown; a number cast
// to Command from outside the enum would have no entry to return.
const CommandEntry &commandEntry(Command command)
{
    return *std::find_if(COMMANDS.begin(), COMMANDS.end(),
                         [command](const CommandEntry &entry) { return entry.command == command; });
}

// Given Setting, the search would stop at the first settable item's entry, whichever item was
// meant.
const OptionEntry &optionEntry(OptionId id)
{
    return *std::find_if(OPTIONS.begin(), OPTIONS.end(), [id](const OptionEntry &entry) { return entry.id == id; });
}

// Compares whole names, so a shortened "--time" finds nothing. The caller must cut off any
// "=value" first, as the parser does.
const OptionEntry *optionNamed(std::string_view name)
{
    const auto found
        = std::find_if(OPTIONS.begin(), OPTIONS.end(), [name](const OptionEntry &entry) { return entry.name == name; });
    return found == OPTIONS.end() ? nullptr : &*found;
}

// For example --timeout has mask 6 (get 2, set 4): against get, 6 & 2 is nonzero and it is taken;
// against discover, 6 & 1 is 0 and it is refused.
bool takes(const CommandEntry &command, const OptionEntry &option)
{
    return (option.commands & commandBit(command.command)) != 0;
}

std::string summaryText(const CommandEntry &command)
{
    std::string text(command.summary);
    // Both pairs must have the same type for the braced list to compile, so the two counts need a
    // common type. After a replacement the search resumes where the mark stood, which works for a
    // word of any length and also finds a mark used twice.
    for (const auto &[mark, count] : {std::pair{std::string_view(ITEMS_MARK), core::SETTING_COUNT},
                                      std::pair{std::string_view(SETTABLE_MARK), core::SETTABLE_COUNT}})
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark, at))
            text.replace(at, mark.size(), core::countWord(count));
    return text;
}

std::string_view operandName(Operand operand)
{
    switch (operand) {
    // Leaves the switch for the empty name below, which operandText and the help take as no
    // operand.
    case Operand::None: break;
    case Operand::Address: return "ADDRESS";
    case Operand::PlanFile: return "PLAN";
    }
    return {};
}

std::string operandText(const CommandEntry &command)
{
    std::string text(operandName(command.operand));
    // An entry that sets this flag needs an operand too, or the text would be a bare "|-".
    if (command.operandFromStandardInput)
        text += '|' + std::string(STANDARD_INPUT_OPERAND);
    return text;
}

std::string valueText(const OptionEntry &option)
{
    // Free and File values show their placeholder; a flag has none set, so its text is empty.
    if (option.value != OptionValue::Choice)
        return std::string(option.valueName);
    std::string text(option.choices);
    // Turns "on off" into "on|off". As each blank becomes a bar, a choice cannot itself contain
    // one.
    std::replace(text.begin(), text.end(), ' ', '|');
    return text;
}

std::string listed(std::span<const std::string_view> names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The last name is joined with "or", the others with a comma. With three names, i = 1
        // gives ", " and i = 2 gives " or "; with two, only " or " appears. A single name stands
        // alone, and no names give an empty text.
        if (i > 0)
            text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

std::string commandNames()
{
    // Sized from the table, so a new command shows up in the parser's messages without a change
    // here. The names come in table order, from discover to doctor.
    std::array<std::string_view, COMMANDS.size()> names;
    std::transform(COMMANDS.begin(), COMMANDS.end(), names.begin(),
                   [](const CommandEntry &entry) { return entry.name; });
    return listed(names);
}

} // namespace ctl
