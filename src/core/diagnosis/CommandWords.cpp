/*
 * Quotes names for commands that the user will paste, or refuses them. shellWord() quotes whatever
 * it is given; shellName() and nftObjectName() first refuse what must not be printed and then call
 * it, while nftInterfaceName() uses shellName() as a filter and quotes twice. An empty optional
 * tells the caller to print the sentence of noCommandFor() in place of a command.
 */
#include "core/diagnosis/CommandWords.h"

#include "core/text/TerminalText.h"

#include <algorithm>

namespace core {
namespace {

constexpr char SHELL_QUOTE = '\'';
// Not '\'': the terminal and the findings window show a backslash as \x5c,
// so that no two texts look alike, and the line the user copies would then
// end the quote early and run what follows.
constexpr std::string_view QUOTE_IN_SHELL_WORD = "'\"'\"'";
constexpr char NFT_QUOTE = '"';
constexpr char NFT_WILDCARD = '*';
constexpr char COMMAND_DELIMITER = '`';

bool isAsciiLetter(char character)
{
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z');
}

bool isAsciiDigit(char character)
{
    return character >= '0' && character <= '9';
}

// nft's scanner: ({letter}|[_.])({letter}|{digit}|[/\-_\.])*
bool isNftPlainWord(std::string_view name)
{
    // The empty check comes first, since front() needs a character. "my-table" passes; "0table"
    // does not, for its leading digit.
    if (name.empty() || !(isAsciiLetter(name.front()) || name.front() == '_' || name.front() == '.'))
        return false;
    return std::all_of(name.begin(), name.end(), [](char character) {
        return isAsciiLetter(character) || isAsciiDigit(character) || character == '/' || character == '-'
               || character == '_' || character == '.';
    });
}

} // namespace

std::string shellWord(std::string_view text)
{
    std::string word(1, SHELL_QUOTE);
    // The text it's comes out as 'it'"'"'s'.
    for (const char character : text) {
        if (character == SHELL_QUOTE)
            word += QUOTE_IN_SHELL_WORD;
        else
            word += character;
    }
    return word + SHELL_QUOTE;
}

std::optional<std::string> shellName(std::string_view name)
{
    if (terminalUtf8(name) != name || name.find(NFT_QUOTE) != std::string_view::npos
        || name.find(COMMAND_DELIMITER) != std::string_view::npos)
        return std::nullopt;
    return shellWord(name);
}

std::optional<std::string> nftInterfaceName(std::string_view name)
{
    // Only whether shellName() accepts the name counts here; its quoted result is dropped, as
    // nft's quotes have to go inside the shell's.
    if (!shellName(name) || name.find(NFT_WILDCARD) != std::string_view::npos)
        return std::nullopt;
    return shellWord(NFT_QUOTE + std::string(name) + NFT_QUOTE);
}

std::optional<std::string> nftObjectName(std::string_view name)
{
    if (!isNftPlainWord(name))
        return std::nullopt;
    return shellWord(name);
}

std::string noCommandFor(std::string_view whose)
{
    return "no command is shown, as " + std::string(whose)
           + " holds characters that a pasted command line would not carry as they are";
}

} // namespace core
