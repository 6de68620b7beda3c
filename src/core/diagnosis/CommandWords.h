#pragma once
// Names from outside in the commands a finding suggests: interface names are
// whatever someone with the right chose, zone names whatever a system bus
// answers, and the user pastes the command into a shell as root. A name
// stands quoted for the shell, and for the program the command runs where
// that program reads its arguments again (nft); a name no quoting carries
// as it is gets no command at all, only the finding.

#include <optional>
#include <string>
#include <string_view>

namespace core {

// TEXT as one word of a POSIX shell: between single quotes, inside which
// nothing is expanded; a single quote of its own as '"'"' (closed, the
// quote in double quotes, opened again).
std::string shellWord(std::string_view text);

// NAME as one word of a printed command, or nothing where it does not fit
// in one: where it would not show as it is (a control or invisible
// character, a backslash, a byte that is no UTF-8: the terminal and the
// findings window show those escaped, so the command read would name
// another), where it holds a double quote (nft's own quote), or a backtick
// (the findings set their commands between two).
std::optional<std::string> shellName(std::string_view name);

// An interface name for nft, which parses its arguments itself ($x is one
// of its variables): in nft's double quotes inside the shell's single
// quotes, '"eth0"'. Nothing where it does not fit in a command, or holds
// an asterisk (nft's wildcard in an interface name).
std::optional<std::string> nftInterfaceName(std::string_view name);

// A table or chain name for nft. nft takes these only bare, not in its
// quotes, so only a name that is one of its plain words (a letter, '_' or
// '.', then letters, digits, '/', '-', '_', '.') is written, in the shell's
// single quotes; nothing for any other.
std::optional<std::string> nftObjectName(std::string_view name);

// The sentence a fix ends with in place of its command: WHOSE is "the
// interface's name", "the zone's name", ...
std::string noCommandFor(std::string_view whose);

} // namespace core
