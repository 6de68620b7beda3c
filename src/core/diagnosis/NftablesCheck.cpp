/*
 * Asks nft for the ruleset as JSON and plays one imagined datagram through the input chains, once
 * per interface. readNftRuleset() turns the outcome of the program into a state, and
 * checkNftables() parses the JSON only when that state is Read. inputChains() gathers the chains
 * with their rules, ruleOutcome() walks the expressions of one rule, and matches() answers each
 * test through holds(). A test has three answers: yes, no, and nothing where it cannot be read;
 * the last travels up as `unread` and lowers a drop from Likely to Possible.
 */
#include "core/diagnosis/NftablesCheck.h"

#include "core/diagnosis/CommandWords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace core {
namespace {

const QString INPUT_HOOK = QStringLiteral("input");

// What the answer looks like to a rule: a new UDP datagram to PORT coming
// in by INTERFACE.
struct Answer {
    QString interface;
    std::uint16_t port = 0;
};

// Without a trailing asterisk the whole name has to be equal: "eth*" matches "eth0" and "eth1",
// while "eth0" does not match "eth01".
bool interfaceMatches(const QString &pattern, const QString &interface)
{
    // nft's "eth*" matches every name that begins so.
    if (pattern.endsWith(QLatin1Char('*')))
        return interface.startsWith(pattern.chopped(1));
    return pattern == interface;
}

// Whether RIGHT (a value, a set of values or ranges, or a range) holds
// VALUE, compared by TEST; nothing when it has a shape we do not read.
template<typename Test> std::optional<bool> holds(const QJsonValue &right, Test test)
{
    // TEST gets a low and a high bound, and a single value is passed as both. For port 8050 and a
    // set of 53 and the range 8000 to 8100, 53 gives false and the range gives true, so the set
    // holds it.
    if (right.isObject() && right.toObject().contains(QStringLiteral("set"))) {
        bool any = false;
        for (const QJsonValue &element : right.toObject().value(QStringLiteral("set")).toArray()) {
            // An element may itself be a range, hence the recursion. One element that cannot be
            // read leaves the whole set unread, even when another has matched.
            const std::optional<bool> one = holds(element, test);
            if (!one)
                return std::nullopt;
            any = any || *one;
        }
        return any;
    }
    if (right.isObject() && right.toObject().contains(QStringLiteral("range"))) {
        const QJsonArray bounds = right.toObject().value(QStringLiteral("range")).toArray();
        return test(bounds.at(0), bounds.at(1));
    }
    // A plain list comes from flags such as ct state established,related: neither word equals
    // "new", so the result is false.
    if (right.isArray()) {
        bool any = false;
        for (const QJsonValue &element : right.toArray())
            any = any || test(element, element);
        return any;
    }
    if (right.isString() || right.isDouble())
        return test(right, right);
    return std::nullopt;
}

// One match expression against the answer; nothing when it tests what we
// do not know of the answer (its source address, say).
std::optional<bool> matches(const QJsonObject &match, const Answer &answer)
{
    const QJsonObject left = match.value(QStringLiteral("left")).toObject();
    const QJsonValue right = match.value(QStringLiteral("right"));
    const QString op = match.value(QStringLiteral("op")).toString();
    // Stays empty for a left side that no branch below knows, and the rule then counts as unread.
    std::optional<bool> result;
    // Text has no range, so only the low bound is compared.
    const auto sameText = [](const QString &text) {
        return [text](const QJsonValue &low, const QJsonValue &) { return low.toString() == text; };
    };
    if (left.contains(QStringLiteral("meta"))) {
        const QString key = left.value(QStringLiteral("meta")).toObject().value(QStringLiteral("key")).toString();
        if (key == QLatin1String("iifname"))
            result = holds(right, [&answer](const QJsonValue &low, const QJsonValue &) {
                return interfaceMatches(low.toString(), answer.interface);
            });
        else if (key == QLatin1String("l4proto"))
            result = holds(right, sameText(QStringLiteral("udp")));
    } else if (left.contains(QStringLiteral("payload"))) {
        // "th" is nft's word for the transport header whatever the protocol, so its dport is
        // compared just as that of udp.
        const QJsonObject payload = left.value(QStringLiteral("payload")).toObject();
        const QString protocol = payload.value(QStringLiteral("protocol")).toString();
        const QString field = payload.value(QStringLiteral("field")).toString();
        if (protocol == QLatin1String("ip") && field == QLatin1String("protocol"))
            result = holds(right, sameText(QStringLiteral("udp")));
        else if (field == QLatin1String("dport")
                 && (protocol == QLatin1String("udp") || protocol == QLatin1String("th")))
            result = holds(right, [&answer](const QJsonValue &low, const QJsonValue &high) {
                // Both ends belong to the range: 5000 to 5010 matches port 5000 as well as port
                // 5010.
                return low.toInt() <= answer.port && answer.port <= high.toInt();
            });
        else if (protocol == QLatin1String("tcp") || protocol == QLatin1String("icmp"))
            result = false;
    } else if (left.contains(QStringLiteral("ct"))
               && left.value(QStringLiteral("ct")).toObject().value(QStringLiteral("key")) == QLatin1String("state")) {
        // The answer is taken as the first datagram of its connection, so a rule for established
        // traffic does not match and the next rule is asked.
        result = holds(right, sameText(QStringLiteral("new")));
    }
    // For eth0, iifname != "lo" is first false and becomes true here. An empty result stays empty,
    // as the opposite of unknown is still unknown.
    if (result && op == QLatin1String("!="))
        return !*result;
    return result;
}

// None leaves the datagram to the next rule, and after the last one to the chain's policy.
enum class Verdict { None, Accept, Drop };

struct RuleOutcome {
    Verdict verdict = Verdict::None;
    bool unread = false; // it tests something we cannot tell, or jumps elsewhere
};

// Reads the expressions from left to right, as nft does, and stops at the first that settles the
// rule. With iifname "eth0" udp dport 5000 accept, both matches have to hold before accept is
// reached; if either fails, the rule has no effect on the datagram.
RuleOutcome ruleOutcome(const QJsonArray &expressions, const Answer &answer)
{
    RuleOutcome outcome;
    for (const QJsonValue &value : expressions) {
        const QJsonObject expression = value.toObject();
        if (expression.contains(QStringLiteral("match"))) {
            const std::optional<bool> hit = matches(expression.value(QStringLiteral("match")).toObject(), answer);
            // A test further right is not looked at any more, even one that would plainly fail.
            // The rule counts as unread, which makes a later drop in the chain less sure.
            if (!hit)
                return {Verdict::None, true};
            if (!*hit)
                return {};
        } else if (expression.contains(QStringLiteral("accept"))) {
            return {Verdict::Accept, false};
        } else if (expression.contains(QStringLiteral("drop")) || expression.contains(QStringLiteral("reject"))) {
            return {Verdict::Drop, false};
        } else if (expression.contains(QStringLiteral("jump")) || expression.contains(QStringLiteral("goto"))) {
            // The chain it leads to is not followed, so what happens there stays unknown.
            return {Verdict::None, true};
        }
    }
    // A rule without a verdict, one that only counts packets say, ends here.
    return outcome;
}

// An input chain with its rules in the order of the listing, which has to be kept: the first
// verdict decides, and the findings number the rules by it.
struct Chain {
    QString family, table, name, policy;
    std::vector<QJsonArray> rules;
};

std::string chainName(const Chain &chain)
{
    return (chain.family + QLatin1Char(' ') + chain.table + QLatin1Char(' ') + chain.name).toStdString();
}

// The rule that lets the answers in by INTERFACE before CHAIN's own rules,
// as a fix says it.
std::string acceptText(const Chain &chain, const std::string &interface, std::uint16_t port)
{
    // Each name has its own check, and one that fails is enough to leave out the command. The
    // family needs none, as inputChains() lets only "ip" and "inet" through. The command says
    // insert and not add, because add would put the rule at the chain's end, behind the one that
    // drops.
    const std::optional<std::string> table = nftObjectName(chain.table.toStdString());
    const std::optional<std::string> name = nftObjectName(chain.name.toStdString());
    const std::optional<std::string> device = nftInterfaceName(interface);
    const std::string portText = std::to_string(port);
    const std::string otherwise = "the same through the tool that made the rules";
    if (table && name && device)
        return "`sudo nft insert rule " + chain.family.toStdString() + ' ' + *table + ' ' + *name + " iifname "
               + *device + " udp dport " + portText + " accept`, or " + otherwise + '.';
    return "Insert a rule that accepts UDP port " + portText + " in on that interface before the chain's others, or "
           + otherwise + "; "
           + noCommandFor(!device  ? "the interface's name"
                          : !table ? "the table's name"
                                   : "the chain's name")
           + '.';
}

std::vector<Chain> inputChains(const QJsonArray &objects)
{
    // Two passes, so that a rule finds its chain wherever the two stand in the listing.
    std::vector<Chain> chains;
    for (const QJsonValue &value : objects) {
        const QJsonObject chain = value.toObject().value(QStringLiteral("chain")).toObject();
        const QString family = chain.value(QStringLiteral("family")).toString();
        // Only a base chain has a hook; a chain reached by jumps has none and is left out, as are
        // other families such as ip6. An object that is no chain gives empty strings here and
        // fails the same test.
        if (chain.value(QStringLiteral("hook")).toString() == INPUT_HOOK
            && (family == QLatin1String("ip") || family == QLatin1String("inet")))
            chains.push_back({family,
                              chain.value(QStringLiteral("table")).toString(),
                              chain.value(QStringLiteral("name")).toString(),
                              chain.value(QStringLiteral("policy")).toString(),
                              {}});
    }
    for (const QJsonValue &value : objects) {
        const QJsonObject rule = value.toObject().value(QStringLiteral("rule")).toObject();
        // All three have to agree, since two tables may each have a chain called "input". An
        // object that is no rule has an empty family, which no gathered chain has.
        for (Chain &chain : chains)
            if (rule.value(QStringLiteral("family")).toString() == chain.family
                && rule.value(QStringLiteral("table")).toString() == chain.table
                && rule.value(QStringLiteral("chain")).toString() == chain.name)
                chain.rules.push_back(rule.value(QStringLiteral("expr")).toArray());
    }
    return chains;
}

} // namespace

NftRuleset readNftRuleset(const SystemPrograms &programs)
{
    const ProgramRun nft = programs.run("nft", {"-j", "list", "ruleset"});
    switch (nft.state) {
    case ProgramRun::State::NotFound: return {NftRuleset::State::NotInstalled, {}, nft.why};
    case ProgramRun::State::Ended:
        // Any exit code but 0 is taken as a refusal, and the output is not used.
        if (nft.exitCode != 0)
            return {NftRuleset::State::NotPermitted, {}, {}};
        return {NftRuleset::State::Read, QByteArray::fromStdString(nft.output), {}};
    case ProgramRun::State::NotStarted:
    case ProgramRun::State::TooMuch:
    case ProgramRun::State::TooSlow:
    case ProgramRun::State::Killed: break;
    }
    // The program did not run to its end, so its output may be cut short and is not handed on;
    // only the reason is.
    return {NftRuleset::State::Unknown, {}, nft.why};
}

CheckReport checkNftables(const NftRuleset &ruleset, const std::vector<std::string> &interfaces, std::uint16_t port)
{
    CheckReport report{"Packet filter rules (nftables)", {}, {}};
    switch (ruleset.state) {
    case NftRuleset::State::NotInstalled:
        report.notes.push_back("not read: the nft command is not installed");
        return report;
    case NftRuleset::State::NotPermitted:
        report.notes.push_back("not read: only root may; `sudo nft list ruleset` shows them");
        return report;
    case NftRuleset::State::Unknown: report.notes.push_back("unknown: " + ruleset.why); return report;
    case NftRuleset::State::Read: break;
    }
    const QJsonArray objects
        = QJsonDocument::fromJson(ruleset.json).object().value(QStringLiteral("nftables")).toArray();
    const std::vector<Chain> chains = inputChains(objects);
    if (chains.empty()) {
        report.notes.push_back("no input chain");
        return report;
    }
    const std::string portText = std::to_string(port);
    // Each chain is judged by itself, because a datagram has to pass every base chain on the hook:
    // an accept in one does not spare it a drop in another. Two interfaces and two chains give
    // four notes.
    for (const std::string &interface : interfaces) {
        const Answer answer{QString::fromStdString(interface), port};
        for (const Chain &chain : chains) {
            // Empty while undecided, then "accept", "rule N" or "policy". It ends the loop below
            // and also supplies the words for the note and the finding.
            std::string how;
            bool unread = false;
            // If rule 1 jumps, rule 2 is for another interface and rule 3 drops the port, this
            // ends with "rule 3" and unread set, so the drop is reported as Possible: the jump may
            // have let the datagram in before.
            for (std::size_t index = 0; index < chain.rules.size() && how.empty(); ++index) {
                const RuleOutcome outcome = ruleOutcome(chain.rules[index], answer);
                unread = unread || outcome.unread;
                if (outcome.verdict == Verdict::Accept)
                    how = "accept";
                else if (outcome.verdict == Verdict::Drop)
                    how = "rule " + std::to_string(index + 1);
            }
            // The policy speaks only when no rule did. Whatever is not "drop", a missing policy
            // included, accepts, as nft does by default.
            if (how.empty())
                how = chain.policy == QLatin1String("drop") ? "policy" : "accept";
            const std::string name = chainName(chain);
            report.notes.push_back(interface + ", chain " + name + ": UDP " + portText + " "
                                   + (how == "accept" ? std::string("accepted") : "dropped by its " + how)
                                   + (unread ? " (some rules before test what cannot be told, or jump)" : ""));
            // An accepted datagram leaves only its note, even when rules before it could not be
            // read; the note says so.
            if (how == "accept")
                continue;
            report.findings.push_back({Cause::Firewall, unread ? Certainty::Possible : Certainty::Likely,
                                       "the packet filter's input chain " + name + " drops UDP port " + portText
                                           + " in on " + interface + " (by its " + how
                                           + "), where every unit's answer arrives.",
                                       acceptText(chain, interface, port)});
        }
    }
    return report;
}

} // namespace core
