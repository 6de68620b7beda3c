#include "ctl/BashCompletion.h"

#include "ctl/CommandTable.h"

#include <utility>
#include <vector>

namespace ctl {
namespace {

// Opens the shell function that TAIL closes, and sets cur, prev and command for the generated
// parts. Word 0 is the program, so word 1 is taken as the command.
constexpr std::string_view HEAD = R"(# bash completion for pellar-ctl                           -*- shell-script -*-
# Written by the build from pellar-ctl's table of commands and options.
# Commands, each command's own options, and the values that have a fixed set
# (on/off); a unit's ADDRESS from the known hosts where bash-completion gives
# them; a PLAN or a FILE from the file names. Plain bash: it works without
# bash-completion's helpers too.

_pellar_ctl_files()
{
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    # Quoted as file names, a folder with its slash, where bash is completing.
    compopt -o filenames 2>/dev/null || :
}

_pellar_ctl()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD - 1]}
    local command=${COMP_WORDS[1]}
    COMPREPLY=()

)";

constexpr std::string_view OPTION_WORDS = R"(
    if [[ $cur == -* ]]; then
        # Each option once: the ones given before this word are not offered
        # again.
        local word given=" ${COMP_WORDS[*]:2:COMP_CWORD-2} " left=""
        for word in $options %HELP%; do
            [[ $given == *" $word "* ]] || left+=" $word"
        done
        mapfile -t COMPREPLY < <(compgen -W "$left" -- "$cur")
        return
    fi

)";

constexpr std::string_view TAIL = R"(} && complete -F _pellar_ctl pellar-ctl
)";

std::string joined(const std::vector<std::string_view> &words, std::string_view between)
{
    std::string text;
    for (const std::string_view word : words) {
        if (!text.empty())
            text += between;
        text += word;
    }
    return text;
}

// Keys in their first appearance's order, each with the names that share it.
template<typename Key> using Groups = std::vector<std::pair<Key, std::vector<std::string_view>>>;

// A linear search keeps the order of first appearance, which a sorted map would lose. --dhcp and
// --ntp share the key "on off" and so end in one group.
template<typename Key> void addToGroup(Groups<Key> &groups, const Key &key, std::string_view name)
{
    for (auto &[groupKey, names] : groups)
        if (groupKey == key) {
            names.push_back(name);
            return;
        }
    groups.push_back({key, {name}});
}

// The body brings its own indent and its last newline, because the closing ;; is added straight
// after it. Two patterns come out as "--dhcp | --ntp)".
std::string caseBranch(const std::vector<std::string_view> &patterns, std::string_view body)
{
    return "        " + joined(patterns, " | ") + ")\n" + std::string(body) + "            ;;\n";
}

std::string firstWords()
{
    std::vector<std::string_view> words;
    for (const CommandEntry &command : commandTable())
        words.push_back(command.name);
    // Options that belong to no command stand in a command's place, so they are offered as the
    // first word.
    for (const OptionEntry &option : optionTable())
        if (option.commands == 0)
            words.push_back(option.name);
    return "    if ((COMP_CWORD == 1)); then\n        mapfile -t COMPREPLY < <(compgen -W \"" + joined(words, " ")
           + "\" -- \"$cur\")\n        return\n    fi\n\n";
}

// What follows an option that wants a value.
std::string optionValues()
{
    Groups<std::string_view> choices;
    std::vector<std::string_view> files;
    std::vector<std::string_view> free;
    for (const OptionEntry &option : optionTable()) {
        switch (option.value) {
        // No branch for a flag: after --json the script goes on to offer options or the operand.
        case OptionValue::None: break;
        case OptionValue::Choice: addToGroup(choices, option.choices, option.name); break;
        case OptionValue::File: files.push_back(option.name); break;
        case OptionValue::Free: free.push_back(option.name); break;
        }
    }
    std::string text = "    case $prev in\n";
    for (const auto &[words, names] : choices)
        text += caseBranch(names, "            mapfile -t COMPREPLY < <(compgen -W \"" + std::string(words)
                                      + "\" -- \"$cur\")\n            return\n");
    // Without this test an empty list would give a branch with no pattern, which bash refuses as a
    // syntax error, and the whole script with it.
    if (!files.empty())
        text += caseBranch(files, "            _pellar_ctl_files\n            return\n");
    // Returning with COMPREPLY still empty offers nothing, where going on would offer the
    // operand's completions.
    if (!free.empty())
        text += caseBranch(free, "            return # a value of the user's own\n");
    return text + "    esac\n\n";
}

std::string commandOptions()
{
    Groups<std::string> groups;
    for (const CommandEntry &command : commandTable()) {
        std::vector<std::string_view> names;
        // Standard input's operand starts as an option does, and is
        // offered where they are.
        if (command.operandFromStandardInput)
            names.push_back(STANDARD_INPUT_OPERAND);
        for (const OptionEntry &option : optionTable())
            if (takes(command, option))
                names.push_back(option.name);
        addToGroup(groups, joined(names, " "), command.name);
    }
    std::string text = "    local options\n    case $command in\n";
    for (const auto &[options, names] : groups)
        text += "        " + joined(names, " | ") + ") options=\"" + options + "\" ;;\n";
    return text + "        *) return ;;\n    esac\n";
}

std::string optionWords()
{
    std::string text(OPTION_WORDS);
    const std::string_view marker = "%HELP%";
    // The marker must stay in OPTION_WORDS: if it were gone, find would give npos and replace
    // would throw std::out_of_range. Just its first occurrence is replaced.
    text.replace(text.find(marker), marker.size(), optionEntry(OptionId::Help).name);
    return text;
}

// What a word that is no option completes as: the command's operand.
std::string operands()
{
    std::vector<std::string_view> addresses;
    std::vector<std::string_view> plans;
    // Commands without an operand join neither list, so the script offers nothing for a plain word
    // after them.
    for (const CommandEntry &command : commandTable()) {
        if (command.operand == Operand::Address)
            addresses.push_back(command.name);
        else if (command.operand == Operand::PlanFile)
            plans.push_back(command.name);
    }
    std::string text = "    case $command in\n";
    if (!addresses.empty())
        text += caseBranch(addresses, "            if declare -F _known_hosts_real >/dev/null; then\n"
                                      "                _known_hosts_real -- \"$cur\"\n"
                                      "            fi\n");
    if (!plans.empty())
        text += caseBranch(plans, "            _pellar_ctl_files\n");
    return text + "    esac\n";
}

} // namespace

std::string bashCompletion()
{
    return std::string(HEAD) + firstWords() + optionValues() + commandOptions() + optionWords() + operands()
           + std::string(TAIL);
}

} // namespace ctl
