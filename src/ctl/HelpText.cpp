// pellar-ctl --help: each command's synopsis and summary and each option,
// laid out from the command table, between texts of its own.

#include "ctl/CommandLine.h"
#include "ctl/CommandTable.h"

#include <algorithm>
#include <vector>

namespace ctl {
namespace {

constexpr std::size_t LINE_WIDTH = 79;
constexpr std::size_t ENTRY_INDENT = 2;
// Where a summary starts: beside a head short enough, else below it. Every
// option's head fits beside its summary.
constexpr std::size_t COMMAND_SUMMARY_COLUMN = 17;
constexpr std::size_t OPTION_SUMMARY_COLUMN = 21;

constexpr std::string_view INTRODUCTION = R"(Usage: pellar-ctl COMMAND [OPTION]...
Finds units on the local network and reads, changes and watches their network
settings over UDP, for scripts and for the shell.
)";

constexpr std::string_view VALUE_NOTES = R"(ADDRESS is a dotted IPv4 address or a host name. NAME is at most 12
characters of Latin-1, no control characters. A is a dotted IPv4 address.
PLAN is a CSV file with a mac column, or - for one read from standard input:
see pellar-ctl(1).
)";

constexpr std::string_view EXIT_STATUS = R"(Exit status: 0 done, 1 socket failure or output not written, 2 bad
arguments, plan or results file refused, 3 no or incomplete answer
(inventory: no unit, or one read incompletely; apply: a row not found or
refused), 4 verification found a difference (apply: or a unit changed
unasked), 5 sent but could not verify, or output not written once settings
were sent. See pellar-ctl(1).
)";

std::vector<std::string> wordsOf(std::string_view text)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at)
            words.emplace_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// Appends the words to `line`, which holds the start of a line already,
// breaking before a word that would pass LINE_WIDTH; a new line begins with
// `indent` blanks. Finished lines go to `text`.
void appendWrapped(std::string &text, std::string &line, const std::vector<std::string> &words, std::size_t indent)
{
    bool lineHasWord = line.find_first_not_of(' ') != std::string::npos;
    for (const std::string &word : words) {
        if (lineHasWord && line.size() + 1 + word.size() > LINE_WIDTH) {
            text += line + '\n';
            line.assign(indent, ' ');
            lineHasWord = false;
        }
        if (lineHasWord)
            line += ' ';
        line += word;
        lineHasWord = true;
    }
}

// A head (a synopsis, an option) and its summary below or beside it.
void appendEntry(std::string &text, const std::vector<std::string> &head, std::size_t headIndent,
                 std::string_view summary, std::size_t summaryColumn)
{
    std::string line(ENTRY_INDENT, ' ');
    appendWrapped(text, line, head, headIndent);
    if (line.size() < summaryColumn) {
        line.resize(summaryColumn - 1, ' '); // the blank before the first word ends it
    } else {
        text += line + '\n';
        line.assign(summaryColumn, ' ');
    }
    appendWrapped(text, line, wordsOf(summary), summaryColumn);
    text += line + '\n';
}

// Whether an earlier option of the command's synopsis shows this one
// beside it, as [--json|--csv].
bool shownBesideAnother(const CommandEntry &command, const OptionEntry &option)
{
    return std::any_of(optionTable().begin(), optionTable().end(), [&](const OptionEntry &other) {
        return takes(command, other) && other.excludes == option.name;
    });
}

std::string optionHead(const OptionEntry &option)
{
    std::string head(option.name);
    if (option.value != OptionValue::None)
        head += ' ' + valueText(option);
    return head;
}

std::vector<std::string> synopsis(const CommandEntry &command)
{
    std::vector<std::string> words{std::string(command.name)};
    if (command.operand != Operand::None)
        words.push_back(operandText(command));
    for (const OptionEntry &option : optionTable()) {
        if (!takes(command, option) || shownBesideAnother(command, option))
            continue;
        std::string word = '[' + optionHead(option);
        if (const OptionEntry *other = optionNamed(option.excludes); other && takes(command, *other))
            word += '|' + optionHead(*other);
        words.push_back(word + ']');
    }
    return words;
}

std::size_t synopsisIndent(const CommandEntry &command)
{
    const std::string operand = operandText(command);
    return ENTRY_INDENT + command.name.size() + 1 + (operand.empty() ? 0 : operand.size() + 1);
}

} // namespace

std::string helpText()
{
    std::string text(INTRODUCTION);
    text += "\nCommands:\n";
    for (const CommandEntry &command : commandTable())
        appendEntry(text, synopsis(command), synopsisIndent(command), summaryText(command), COMMAND_SUMMARY_COLUMN);
    text += '\n';
    text += VALUE_NOTES;
    text += "\nOptions:\n";
    for (const OptionEntry &option : optionTable()) {
        const std::string head
            = option.shortName.empty() ? optionHead(option) : std::string(option.shortName) + ", " + optionHead(option);
        appendEntry(text, {head}, ENTRY_INDENT, option.description, OPTION_SUMMARY_COLUMN);
    }
    text += '\n';
    text += EXIT_STATUS;
    return text;
}

} // namespace ctl
