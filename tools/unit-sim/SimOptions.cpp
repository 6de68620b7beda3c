#include "SimOptions.h"

#include "AddressRanges.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <optional>

namespace unitsim {

namespace {

// The values as given, each well formed but not yet checked against the others. Unit numbers are
// 1-based and may still exceed the count, which can come later on the command line.
struct RawOptions {
    // Empty without --units, so that parseOptions can tell a missing count from a given one and
    // take it from the names.
    std::optional<std::size_t> unitCount;
    std::vector<std::string> names;
    std::vector<std::size_t> silentUnits;
    std::vector<std::size_t> settingsIgnoringUnits;
    std::vector<std::size_t> movingUnits;
    std::vector<std::pair<std::size_t, std::uint8_t>> unansweredItems;
    std::vector<MacBytes> macs;
    std::vector<std::pair<std::size_t, Octets>> placedUnits;
    BroadcastSettingRule broadcastSettings = BroadcastSettingRule::LastAddressed;
    // Filled by recent:SECONDS. A later last or every changes the rule and leaves this number as
    // it was.
    double recentSeconds = 0;
    Octets firstAddress = DEFAULT_FIRST_ADDRESS;
    std::string stateFile;
    double durationSeconds = 0;
    bool helpWanted = false;
    bool testLan = false;
    bool answerBroadcast = false;
};

std::size_t parseCount(std::string_view option, std::string_view text)
{
    // from_chars stops at the first character it cannot use, so the end is compared too: "12x"
    // yields 12 but stops at the x and is refused. Empty text, a sign, a leading space and a
    // number too large for size_t are refused as well.
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        throw UsageError(std::string(option) + " wants a whole number, not \"" + std::string(text) + '"');
    return value;
}

double parseSeconds(std::string_view option, std::string_view text)
{
    // from_chars also reads "inf" and "nan" without an error, hence the separate isfinite test.
    // Fractions and exponents pass: "1.5" is 1.5 and "1e3" is 1000.
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) || value < 0)
        throw UsageError(std::string(option) + " wants a number of seconds, 0 or more, not \"" + std::string(text)
                         + '"');
    return value;
}

// Six hex pairs joined by '-' or ':', either case.
MacBytes parseMac(std::string_view text)
{
    // Six pairs of digits and five separators: 6 * 2 + 5 = 17. With the length settled here, the
    // fixed positions below stay inside the text.
    constexpr std::size_t MAC_TEXT_SIZE = 17;
    MacBytes mac{};
    const auto refuse
        = [&] { return UsageError("--macs wants MACs such as 02-00-7F-00-00-02, not \"" + std::string(text) + '"'); };
    if (text.size() != MAC_TEXT_SIZE)
        throw refuse();
    for (std::size_t octet = 0; octet < mac.size(); ++octet) {
        // An octet and its separator take three characters, so octet 2 starts at 6 and the
        // separator before it is at 5. Each separator is checked by itself, so '-' and ':' may be
        // mixed in one MAC.
        const std::size_t at = octet * 3;
        if (octet > 0 && text[at - 1] != '-' && text[at - 1] != ':')
            throw refuse();
        const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + 2, mac[octet], 16);
        // Both digits must be used up: "7x" gives 7 without an error but stops one character
        // short.
        if (error != std::errc{} || end != text.data() + at + 2)
            throw refuse();
    }
    return mac;
}

// "last", "every" or "recent:SECONDS", as --broadcast-settings takes it.
void parseBroadcastRule(std::string_view text, RawOptions &raw)
{
    constexpr std::string_view RECENT = "recent:";
    if (text == "last")
        raw.broadcastSettings = BroadcastSettingRule::LastAddressed;
    else if (text == "every")
        raw.broadcastSettings = BroadcastSettingRule::EveryAddressed;
    else if (text.starts_with(RECENT)) {
        raw.broadcastSettings = BroadcastSettingRule::RecentlyAddressed;
        // Only the part behind the colon is parsed, so "recent:2.5" gives 2.5 seconds and
        // "recent:" with nothing after it is refused.
        raw.recentSeconds = parseSeconds("--broadcast-settings recent:", text.substr(RECENT.size()));
    } else
        throw UsageError("--broadcast-settings wants last, every or recent:SECONDS, not \"" + std::string(text) + '"');
}

// The items a query can ask for, by the names --unanswered takes.
constexpr std::pair<std::string_view, std::uint8_t> ITEM_NAMES[] = {
    {"dhcp", CODE_DHCP},       {"ntp", CODE_NTP},        {"hostname", CODE_HOSTNAME},
    {"gateway", CODE_GATEWAY}, {"netmask", CODE_NETMASK},       {"ip", CODE_IP},
    {"mac", CODE_MAC},         {"ntp-server", CODE_NTP_SERVER},
};

// Built from ITEM_NAMES, so that --help and the error text list just the names that
// parseUnansweredItem takes.
std::string itemNamesText()
{
    std::string text;
    for (const auto &[name, code] : ITEM_NAMES)
        text += (text.empty() ? "" : ", ") + std::string(name);
    return text;
}

// "K:ITEM", as --unanswered takes it.
std::pair<std::size_t, std::uint8_t> parseUnansweredItem(std::string_view option, std::string_view text)
{
    const auto colon = text.find(':');
    if (colon == std::string_view::npos)
        throw UsageError(std::string(option) + " wants UNIT:ITEM such as 2:hostname, not \"" + std::string(text) + '"');
    // The number is only parsed here; whether such a unit exists is asked in parseOptions, once
    // the count is known.
    const std::size_t unit = parseCount(option, text.substr(0, colon));
    const std::string_view item = text.substr(colon + 1);
    for (const auto &[name, code] : ITEM_NAMES) {
        // The match is exact, so "HOSTNAME" in capitals is refused.
        if (name == item)
            return {unit, code};
    }
    throw UsageError(std::string(option) + ": no item \"" + std::string(item) + "\" (" + itemNamesText() + ')');
}

// A unit number that an option names must be one of the run's units.
std::size_t checkedUnit(std::string_view option, std::size_t number, std::size_t count)
{
    // Zero is refused too, so a caller may subtract 1 from the result to get an index.
    if (number < 1 || number > count)
        throw UsageError(std::string(option) + ' ' + std::to_string(number) + ": there are units 1 to "
                         + std::to_string(count) + " only");
    return number;
}

// Empty pieces are kept: "A,,B" gives A, an empty string and B, and an empty text gives one empty
// string. A unit can thus be given an empty name, while an empty MAC is refused by parseMac.
std::vector<std::string> splitList(std::string_view text)
{
    std::vector<std::string> names;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        // For the last piece comma is npos, and the resulting length reaches past the end; substr
        // cuts it to what is left.
        names.emplace_back(text.substr(start, comma - start));
        if (comma == std::string_view::npos)
            return names;
        start = comma + 1;
    }
}

Octets parseFirstAddress(std::string_view text)
{
    // Checks the form alone; unitAddresses decides whether units may live there.
    const auto address = parseDotted(text);
    if (!address)
        throw UsageError("--first-address wants a dotted address such as 127.0.0.2, not \"" + std::string(text) + '"');
    return *address;
}

// "K:ADDR", as --at takes it.
std::pair<std::size_t, Octets> parsePlacedUnit(std::string_view option, std::string_view text)
{
    const auto colon = text.find(':');
    // The colon is tested first because npos + 1 wraps round to 0, and the whole text would then
    // be tried as an address. A missing colon and a bad address end in the same refusal.
    const auto address = colon == std::string_view::npos ? std::nullopt : parseDotted(text.substr(colon + 1));
    if (!address)
        throw UsageError(std::string(option) + " wants UNIT:ADDRESS such as 2:127.0.0.2, not \"" + std::string(text)
                         + '"');
    return {parseCount(option, text.substr(0, colon)), *address};
}

std::string testLanText()
{
    return listText(std::vector<AddressRange>(TEST_LAN_RANGES.begin(), TEST_LAN_RANGES.end()));
}

// Every option once, with the name of its value and its lines in --help.
class CommandLine final
{
public:
    CommandLine();

    // Throws UsageError for what the parser itself refuses.
    void parse(const QStringList &arguments);
    bool isSet(const QCommandLineOption &option) const { return m_parser.isSet(option); }
    // Each value the option was given, in order, as the bytes that were given.
    std::vector<std::string> values(const QCommandLineOption &option) const;
    QString helpText() const { return m_parser.helpText(); }

    const QCommandLineOption help{{"h", "help"}, "show this text"};
    const QCommandLineOption units{"units", unitsText(), "N"};
    const QCommandLineOption names{"names", "names of the first units (the rest are UNIT-<k>)", "A,B,C"};
    const QCommandLineOption firstAddress{"first-address", firstAddressText(), "ADDR"};
    const QCommandLineOption macs{
        "macs",
        "MACs of the first units, as 02-00-7F-00-00-02 or with ':' (the rest: 02-00 and the four octets of the "
        "address the unit would have in the row, even when --at moves it)",
        "M1,M2,..."};
    const QCommandLineOption at{
        "at",
        "unit K sits at ADDR instead; several units may share one address. All of them answer a broadcast; a "
        "unicast reaches the lowest-numbered of them alone, as a sender's ARP cache holds one MAC for the "
        "address. May be repeated.",
        "K:ADDR"};
    const QCommandLineOption broadcastSettings{
        "broadcast-settings",
        "which units take a broadcast setting message: last, the unit that the same sender IP last addressed by "
        "unicast (the default); every, every unit that sender ever addressed by unicast; recent:SECS, every unit "
        "that sender addressed by unicast within the last SECS seconds",
        "RULE"};
    const QCommandLineOption silent{
        "silent", "unit K (1-based) never sends anything; it still takes settings. May be given more than once.", "K"};
    const QCommandLineOption ignoreSettings{"ignore-settings",
                                            "unit K takes no setting message: it answers as before, so a change "
                                            "made to it does not hold. May be repeated.",
                                            "K"};
    const QCommandLineOption unanswered{"unanswered", unansweredText(), "K:ITEM"};
    const QCommandLineOption moving{
        "moving",
        "unit K moves to a new IP when given one: from then on it listens and answers at that address, not at its "
        "own. It moves only to a unit address of this run's ranges that no other unit holds (on a test LAN, the "
        "address must also be on the unit's interface to be reached). May be repeated.",
        "K"};
    const QCommandLineOption stateFile{
        "state-file",
        "after start and after every applied setting, write every unit's state to PATH as key=value lines (see "
        "below)",
        "PATH"};
    const QCommandLineOption duration{"duration",
                                      "end after that many seconds (fractions allowed); 0, the default, runs "
                                      "until SIGTERM or SIGINT",
                                      "SECONDS"};
    const QCommandLineOption answerBroadcast{"answer-broadcast",
                                             "answer every message to 255.255.255.255:33333 instead of the "
                                             "sender's address, as a unit on a foreign subnet must"};
    const QCommandLineOption testLan{"test-lan", testLanOptionText()};

private:
    static QString unitsText();
    static QString firstAddressText();
    static QString unansweredText();
    static QString testLanOptionText();

    QCommandLineParser m_parser;
};

CommandLine::CommandLine()
{
    m_parser.setApplicationDescription(
        QStringLiteral("Stands in for one or more units on loopback addresses. Listens on 0.0.0.0:33334\n"
                       "and answers to port 33333 of each sender, from the unit's own address.\n"
                       "Run it inside the private network namespace: scripts/in-netns build/unit-sim ...\n"
                       "scripts/two-lans runs one for each unit on its test LANs itself.\n"
                       "Every option with a value may also be given as --option=value."));
    // A new option member must be added to this list as well, or the parser refuses it as unknown.
    // The order here is the order in --help.
    for (const QCommandLineOption *option :
         {&help, &units, &names, &firstAddress, &macs, &at, &broadcastSettings, &silent, &ignoreSettings, &unanswered,
          &moving, &stateFile, &duration, &answerBroadcast, &testLan})
        m_parser.addOption(*option);
}

QString CommandLine::unitsText()
{
    return QString::fromStdString("number of units, 1 to " + std::to_string(MAX_UNITS)
                                  + " (default 1, or as many as --names)");
}

QString CommandLine::firstAddressText()
{
    return QString::fromStdString(
        "address of unit 1 (default 127.0.0.2); unit k sits at ADDR + k - 1. Every unit address must lie in "
        + LOOPBACK_RANGE.text()
        + " (or a test LAN range, with --test-lan), not at either end of its range (127.0.0.0, 127.255.255.255); "
          "anything else is refused with exit code 2, so that nothing ever reaches a real network.");
}

QString CommandLine::unansweredText()
{
    return QString::fromStdString("unit K leaves queries for ITEM unanswered. May be repeated. ITEM: "
                                  + itemNamesText());
}

QString CommandLine::testLanOptionText()
{
    return QString::fromStdString(
        "this run lives in a unit namespace that scripts/two-lans made: unit addresses and senders may also lie in "
        + testLanText()
        + ". Only that script gives it; never give it by hand, where those ranges may be a real "
          "network.");
}

void CommandLine::parse(const QStringList &arguments)
{
    // Unlike process(), parse() neither prints nor exits on an error. It returns false, so that
    // bad input can leave here as a UsageError like the refusals of the other checks.
    if (!m_parser.parse(arguments)) {
        const QStringList unknown = m_parser.unknownOptionNames();
        // No unknown names means another kind of error, such as an option without its value, which
        // the parser words itself.
        if (unknown.isEmpty())
            throw UsageError(m_parser.errorText().toLatin1().toStdString());
        // The parser reports names without their dashes, so they are put back: one for a single
        // letter, two for a longer name.
        const QString dashes = unknown.first().size() == 1 ? QStringLiteral("-") : QStringLiteral("--");
        throw UsageError("unknown option \"" + (dashes + unknown.first()).toLatin1().toStdString() + '"');
    }
    // The program takes options only, so a stray word is refused rather than passed over.
    if (const QStringList extra = m_parser.positionalArguments(); !extra.isEmpty())
        throw UsageError("unexpected argument \"" + extra.first().toLatin1().toStdString() + '"');
}

std::vector<std::string> CommandLine::values(const QCommandLineOption &option) const
{
    // Stays empty for an option that was not given, since none is declared with a default value.
    // The loops in readArguments then do nothing and the defaults in RawOptions stand.
    std::vector<std::string> bytes;
    for (const QString &value : m_parser.values(option))
        bytes.push_back(value.toLatin1().toStdString());
    return bytes;
}

// Arguments are read as Latin-1 and their values turned back the same way,
// so that a name reaches the units byte for byte, whatever its encoding.
QStringList argumentTexts(const std::vector<std::string_view> &arguments)
{
    QStringList texts{QStringLiteral("unit-sim")}; // the parser passes over the program's name
    for (const std::string_view argument : arguments)
        texts.append(QString::fromLatin1(argument.data(), static_cast<qsizetype>(argument.size())));
    return texts;
}

RawOptions readArguments(CommandLine &line, const std::vector<std::string_view> &arguments)
{
    // Must come before the isSet() and values() calls below, which answer from what was parsed
    // here.
    line.parse(argumentTexts(arguments));
    RawOptions raw;
    raw.helpWanted = line.isSet(line.help);
    // With --help no value is read, so a bad one such as "--units x" goes unreported. An unknown
    // option or a stray word has already been refused by parse().
    if (raw.helpWanted)
        return raw;
    raw.testLan = line.isSet(line.testLan);
    raw.answerBroadcast = line.isSet(line.answerBroadcast);
    // Where an option is given again, the last value holds, yet each is checked.
    for (const std::string &value : line.values(line.units))
        raw.unitCount = parseCount("--units", value);
    for (const std::string &value : line.values(line.names))
        raw.names = splitList(value);
    // Repeats add up here instead of replacing each other: two --macs with one MAC each serve
    // units 1 and 2.
    for (const std::string &value : line.values(line.macs)) {
        for (const std::string &mac : splitList(value))
            raw.macs.push_back(parseMac(mac));
    }
    // Kept in the order given, so that for a unit placed twice the later address wins when
    // parseOptions applies them.
    for (const std::string &value : line.values(line.at))
        raw.placedUnits.push_back(parsePlacedUnit("--at", value));
    for (const std::string &value : line.values(line.broadcastSettings))
        parseBroadcastRule(value, raw);
    for (const std::string &value : line.values(line.silent))
        raw.silentUnits.push_back(parseCount("--silent", value));
    for (const std::string &value : line.values(line.ignoreSettings))
        raw.settingsIgnoringUnits.push_back(parseCount("--ignore-settings", value));
    for (const std::string &value : line.values(line.moving))
        raw.movingUnits.push_back(parseCount("--moving", value));
    for (const std::string &value : line.values(line.unanswered))
        raw.unansweredItems.push_back(parseUnansweredItem("--unanswered", value));
    for (const std::string &value : line.values(line.firstAddress))
        raw.firstAddress = parseFirstAddress(value);
    for (const std::string &value : line.values(line.stateFile))
        raw.stateFile = value;
    for (const std::string &value : line.values(line.duration))
        raw.durationSeconds = parseSeconds("--duration", value);
    return raw;
}

std::vector<Octets> unitAddresses(const Octets &first, std::size_t count, const AddressRanges &ranges)
{
    const auto range = ranges.rangeOf(first);
    if (!range) {
        std::string refusal = "refusing " + dottedText(first) + ": units live in " + ranges.text()
                              + " only, so that nothing leaves this machine";
        // Out of range yet on a test LAN: --test-lan was not given.
        if (AddressRanges(true).contains(first))
            refusal += " (" + testLanText() + " only with --test-lan, in a network made by scripts/two-lans)";
        throw UsageError(refusal);
    }
    std::vector<Octets> addresses;
    for (std::size_t offset = 0; offset < count; ++offset) {
        const auto address = advance(first, static_cast<std::uint32_t>(offset));
        if (!address || !range->canCarryUnit(*address))
            throw UsageError("refusing " + std::to_string(count) + " units from " + dottedText(first) + ": unit "
                             + std::to_string(offset + 1) + " would fall outside " + range->spanText()
                             + ", and units live in " + ranges.text() + " only");
        addresses.push_back(*address);
    }
    return addresses;
}

} // namespace

SimOptions parseOptions(const std::vector<std::string_view> &arguments)
{
    CommandLine line;
    const RawOptions raw = readArguments(line, arguments);
    SimOptions options;
    options.helpWanted = raw.helpWanted;
    if (raw.helpWanted)
        return options;

    const std::size_t count = raw.unitCount.value_or(raw.names.empty() ? 1 : raw.names.size());
    if (count < 1 || count > MAX_UNITS)
        throw UsageError("--units wants 1 to " + std::to_string(MAX_UNITS) + " units, not " + std::to_string(count));
    if (raw.names.size() > count)
        throw UsageError(std::to_string(raw.names.size()) + " names given for " + std::to_string(count) + " units");

    options.names = raw.names;
    for (std::size_t number = options.names.size() + 1; number <= count; ++number)
        options.names.push_back("UNIT-" + std::to_string(number));
    options.testLan = raw.testLan;
    options.answerBroadcast = raw.answerBroadcast;
    const AddressRanges ranges(raw.testLan);
    options.addresses = unitAddresses(raw.firstAddress, count, ranges);
    if (raw.macs.size() > count)
        throw UsageError(std::to_string(raw.macs.size()) + " MACs given for " + std::to_string(count) + " units");
    // Each unit's MAC comes from the address it would have had in the row, so
    // that units placed at one address still tell apart by their MACs.
    for (std::size_t index = 0; index < count; ++index)
        options.macs.push_back(index < raw.macs.size() ? raw.macs[index] : defaultMac(options.addresses[index]));
    for (const auto &[number, address] : raw.placedUnits) {
        const auto range = ranges.rangeOf(address);
        if (!range || !range->canCarryUnit(address))
            throw UsageError("refusing --at " + std::to_string(number) + ':' + dottedText(address)
                             + ": units live in " + ranges.text() + " only, so that nothing leaves this machine");
        options.addresses[checkedUnit("--at", number, count) - 1] = address;
    }
    options.broadcastSettings = raw.broadcastSettings;
    options.recentSeconds = raw.recentSeconds;
    for (const std::size_t number : raw.silentUnits)
        options.silentUnits.insert(checkedUnit("--silent", number, count));
    for (const std::size_t number : raw.settingsIgnoringUnits)
        options.settingsIgnoringUnits.insert(checkedUnit("--ignore-settings", number, count));
    for (const std::size_t number : raw.movingUnits)
        options.movingUnits.insert(checkedUnit("--moving", number, count));
    for (const auto &[number, item] : raw.unansweredItems)
        options.unansweredItems[checkedUnit("--unanswered", number, count)].insert(item);
    options.stateFile = raw.stateFile;
    options.durationSeconds = raw.durationSeconds;
    return options;
}

std::string helpText()
{
    const std::string loopback = LOOPBACK_RANGE.text();
    const std::string testLans = testLanText();
    // Qt writes the usage and the option list from the members of a fresh CommandLine; the raw
    // text adds the behaviour of the units. It is broken off where the ranges are named, so that
    // these come from the same constants as the address checks. The other facts in it, such as the
    // starting values and exit codes, are plain text and have to be kept in step by hand.
    return CommandLine().helpText().toStdString() + R"(
Each unit starts with: DHCP off, NTP on, host name unit<k>, IP = its own address,
netmask 255.0.0.0, gateway 127.0.0.1, NTP server 127.0.0.1,
MAC 02-00 followed by the last four octets of its address (127.0.0.2: 02-00-7F-00-00-02).

What a unit does with each message:
  discovery {200}         answers {200} and its name, without a trailing 00 byte.
                          Broadcast: every unit answers; unicast: the addressed unit.
  query {100+c}           answers item c: flags as one byte 01/00, the host name's
                          bytes and 00, addresses as four bytes, the MAC as six.
                          Broadcast queries are answered by every unit.
  setting {1,2,3,10,11,12,14}
                          unicast: applies to the addressed unit. Broadcast: applies
                          to the unit that the same sender IP last sent a unit message
                          to by unicast (a query, a DHCP-on message, ...), or to more
                          as --broadcast-settings says; until there is one, broadcast
                          settings are ignored. No answer is sent.
                          A new IP (12) is only stored and reported: the unit goes on
                          listening and answering at its own address (unless --moving).
  MAC {13}, other codes, datagrams not starting with 7B, senders outside )"
           + loopback + R"(
  (with --test-lan: outside )"
           + loopback + ", " + testLans + R"():
                          ignored (and logged).

Output: one line per datagram received (RECV) or sent (SEND) on stdout:
  time, direction, the peer's address:port, the unit side, the decoded message,
  and the raw bytes in hex; indented lines (=) tell what came of it. A line with
  "ready" follows once the socket listens; on SIGTERM/SIGINT or at the end of
  --duration the state of every unit is printed and the exit code is 0.

State file: "units=N", then for unit k the keys unit<k>.name, .address, .silent,
  .dhcp, .ntp (on/off), .hostname, .ip, .netmask, .gateway, .ntp_server, .mac.
  Bytes outside printable ASCII, the backslash and the double quote are
  written as \xNN, in the output as in the state file.
  The file is replaced as a whole, never seen half-written.

Exit codes: 0 done, 1 failure (such as port 33334 in use), 2 bad command line.
)";
}

} // namespace unitsim
