/*
 * Reads ufw's configuration files as text and works out, for each interface given, whether a UDP
 * datagram to the port would be let in. The boot setting is looked at first and can end the check;
 * then the default input policy is read, and last the rule tuples, where a matching rule outweighs
 * the policy. Notes record what was seen, while findings are added only where datagrams are, or
 * may be, kept out. The helpers parse text and touch no files, so everything read comes through
 * the SystemFiles passed in.
 */
#include "core/diagnosis/UfwCheck.h"

#include "core/diagnosis/CommandWords.h"

#include <charconv>
#include <optional>
#include <sstream>

namespace core {
namespace {

constexpr std::string_view CONFIG_PATH = "/etc/ufw/ufw.conf";
constexpr std::string_view DEFAULTS_PATH = "/etc/default/ufw";
// IPv4 rules; the answers are IPv4, so user6.rules does not decide.
constexpr std::string_view RULES_PATH = "/etc/ufw/user.rules";
constexpr std::string_view TUPLE_MARK = "### tuple ###";
constexpr std::string_view INBOUND = "in";

// KEY=value or KEY="value" from a shell-style file; empty when absent.
std::string setting(const std::string &text, std::string_view key)
{
    std::istringstream lines(text);
    std::string value;
    for (std::string line; std::getline(lines, line);) {
        // The key must start the line and be followed directly by the equals sign, so a commented
        // line or a longer key with the same beginning is passed over. The size is tested first to
        // keep the index in range.
        if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != '=')
            continue;
        // There is no break after a match, so the last assignment in the file wins, as it would in
        // a shell.
        value = line.substr(key.size() + 1);
        // The value is cut at the first blank or # before the quotes come off: "DROP" in quotes
        // gives DROP, and yes followed by a blank and a comment gives yes.
        const std::size_t end = value.find_first_of(" \t#");
        value = value.substr(0, end);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
    }
    return value;
}

// The whole text must be one decimal number that fits: an empty text, 80x and an overflowing
// number all give nothing, not a partial value.
std::optional<unsigned> number(std::string_view text)
{
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// "any", "33333", "80,33333" or "33000:34000".
bool portMatches(std::string_view ports, std::uint16_t port)
{
    if (ports == "any")
        return true;
    while (!ports.empty()) {
        const std::size_t comma = ports.find(',');
        const std::string_view item = ports.substr(0, comma);
        const std::size_t colon = item.find(':');
        // A single port is a range whose two ends are equal, so 80 and 33000:34000 go through one
        // comparison. For port 33333, the list 80,33333 fails on 80 to 80 and matches on the next
        // item. An item that does not parse is skipped and the rest still count.
        const std::optional<unsigned> low = number(item.substr(0, colon));
        const std::optional<unsigned> high = colon == std::string_view::npos ? low : number(item.substr(colon + 1));
        if (low && high && *low <= port && port <= *high)
            return true;
        ports = comma == std::string_view::npos ? std::string_view() : ports.substr(comma + 1);
    }
    return false;
}

// What the first rule that takes datagrams to PORT by INTERFACE does with
// them ("allow", "deny", "reject", "limit"), or empty when none does; ufw
// stops at the first rule that matches.
std::string ruleFor(const std::string &rules, const std::string &interface, std::uint16_t port)
{
    std::istringstream lines(rules);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with(TUPLE_MARK))
            continue;
        // The fields are split at blanks in a fixed order, so those not compared must still be
        // read to reach the direction. A line that is too short leaves the direction empty and
        // matches nothing.
        std::istringstream fields(line.substr(TUPLE_MARK.size()));
        std::string action, protocol, destinationPort, destination, sourcePort, source, direction;
        fields >> action >> protocol >> destinationPort >> destination >> sourcePort >> source >> direction;
        // Route rules concern forwarded traffic, not what is addressed to this machine.
        if (action.starts_with("route:") || (protocol != "udp" && protocol != "any"))
            continue;
        // A bare in holds for every interface, in_eth0 for eth0 alone.
        if (direction != INBOUND && direction != std::string(INBOUND) + '_' + interface)
            continue;
        if (portMatches(destinationPort, port))
            return action;
    }
    return {};
}

// How to let the answers in by INTERFACE alone, as a fix says it; STARTS
// tells whether it begins the fix's sentence.
std::string allowText(const std::string &interface, std::uint16_t port, bool starts)
{
    const std::string scope = " (on that interface only: the program parses whatever arrives there)";
    // The name goes into a command only in the form shellName() gives; without one the fix is put
    // in words and no command is shown.
    if (const std::optional<std::string> name = shellName(interface))
        return "`sudo ufw allow in on " + *name + " to any port " + std::to_string(port) + " proto udp`" + scope;
    return (starts ? "Allow" : "allow") + std::string(" it with ufw") + scope + "; "
           + noCommandFor("the interface's name");
}

} // namespace

CheckReport checkUfw(const SystemFiles &files, const std::vector<std::string> &interfaces, std::uint16_t port)
{
    CheckReport report{"ufw", {}, {}};
    const FileText config = files.read(CONFIG_PATH);
    if (config.state == FileText::State::Missing) {
        report.notes.push_back("not installed");
        return report;
    }
    if (setting(config.text, "ENABLED") != "yes") {
        report.notes.push_back("installed, not started at boot (ENABLED=no in " + std::string(CONFIG_PATH) + ')');
        return report;
    }
    const std::string policy = setting(files.read(DEFAULTS_PATH).text, "DEFAULT_INPUT_POLICY");
    report.notes.push_back("started at boot (ENABLED=yes); what no rule allows in: "
                           + (policy.empty() ? std::string("unknown") : policy));
    // An unknown policy does not count as dropping, so without a matching rule it leads to no
    // finding.
    const bool dropsByDefault = policy == "DROP" || policy == "REJECT";

    const FileText rules = files.read(RULES_PATH);
    const std::string portText = std::to_string(port);
    for (const std::string &interface : interfaces) {
        // Rules that could not be read matter here only when the policy drops: the finding is then
        // merely Possible, as a rule may well let the port in. Otherwise the interface is passed
        // over without a note.
        if (rules.state != FileText::State::Read) {
            if (!dropsByDefault)
                continue;
            report.notes.push_back(
                interface + ": its rules cannot be read without root; run `sudo ufw status` to check");
            report.findings.push_back({Cause::Firewall, Certainty::Possible,
                                       "ufw drops what its rules do not allow in, and whether they allow UDP port "
                                           + portText + " on " + interface + " needs root to read.",
                                       "Run `sudo ufw status`; if UDP " + portText + " is not allowed in on "
                                           + interface + ": " + allowText(interface, port, false) + '.'});
            continue;
        }
        const std::string action = ruleFor(rules.text, interface, port);
        // A limit rule counts as letting the answers in. With no matching rule the policy decides:
        // an empty action under DROP gives a finding, under ACCEPT none.
        const bool allowed = action == "allow" || action == "limit" || (action.empty() && !dropsByDefault);
        report.notes.push_back(interface + ": UDP " + portText + " in "
                               + (action.empty() ? "by no rule, so by the default policy" : "by a rule: " + action));
        // Likely rather than Possible, since the rules themselves were read. The verb follows the
        // action: none gives drops, deny gives denies, reject gives rejects.
        if (!allowed)
            report.findings.push_back({Cause::Firewall, Certainty::Likely,
                                       "ufw "
                                           + (action.empty()     ? std::string("drops")
                                              : action == "deny" ? std::string("denies")
                                                                 : action + 's')
                                           + " UDP port " + portText + " in on "
                                           + interface + ", where every unit's answer arrives.",
                                       allowText(interface, port, true) + '.'});
    }
    return report;
}

} // namespace core
