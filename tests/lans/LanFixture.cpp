/*
 * Gives tests on two LANs their view of the units, a program's side to talk to them, and counts of
 * what was sent. Names, addresses and interfaces come from environment variables that
 * scripts/two-lans sets. A test takes its units from unitsOnTheLans(), sends through ProgramSide,
 * then has answersUntilBarrier() collect the replies as text lines, to compare with lines made by
 * answerText(). The packet counts come from an nftables table made at the first call of
 * unitMessagesSent(), so that call has to come before the sending it is to measure.
 */
#include "LanFixture.h"

#include "core/message/Ipv4.h"
#include "core/message/UnitMessage.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>


#include <optional>
#include <set>
#include <utility>

namespace lantest {

bool onForeignSubnet(const LanUnit &unit)
{
    // Text that parseDotted refuses turns into default Octets, not into an error.
    const auto octets
        = [](const QString &dotted) { return core::parseDotted(dotted.toStdString()).value_or(core::Octets{}); };
    const QString lan = qEnvironmentVariable(qPrintable("UNIT_" + unit.id.toUpper() + "_LAN")).toUpper();
    const core::Ipv4Address lanAddress(octets(qEnvironmentVariable(qPrintable("LAN_" + lan + "_ADDR"))));
    const int prefix = qEnvironmentVariableIntValue(qPrintable("LAN_" + lan + "_PREFIX"));
    // Prefix 0 is taken apart because shifting a 32-bit value by 32 is undefined. An unset prefix
    // variable also reads as 0, and with an empty mask no unit counts as foreign.
    const std::uint32_t mask = prefix == 0 ? 0 : ~std::uint32_t{0} << (32 - prefix);
    const core::Ipv4Address address(octets(QString::fromStdString(unit.address)));
    return (address.number() & mask) != (lanAddress.number() & mask);
}

namespace {

using namespace std::chrono_literals;
// Limits the whole wait for the barrier, not the wait for one datagram; unitHelper() allows three
// times as long.
inline constexpr auto WAIT = 5s;

// A DHCP query, answered with the flag that no test here changes.
const ByteVector BARRIER_QUERY = hexBytes("7B 65 7D");
// Matched byte for byte: a unit with DHCP on answers with another flag, does not pass the barrier
// and ends up among the missing.
const ByteVector BARRIER_ANSWER = hexBytes("7B 01 7D 00");

// Throws for an empty variable as for an unset one, so callers can count on some text.
std::string environment(const QString &name)
{
    const QString value = qEnvironmentVariable(name.toLatin1().constData());
    if (value.isEmpty())
        throw std::runtime_error(name.toStdString() + " is not set; run under scripts/two-lans");
    return value.toStdString();
}

} // namespace

// Reads the lines "unit1.key=value" of the unit's own state file. A file that cannot be opened
// gives an empty hash, the same as one without such lines.
QHash<QString, QString> unitState(const QString &unitId)
{
    QHash<QString, QString> state;
    QFile file(qEnvironmentVariable(("UNIT_" + unitId.toUpper() + "_STATE").toLatin1().constData()));
    if (!file.open(QIODevice::ReadOnly))
        return state;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QString text = QString::fromLatin1(line);
        // The 6 is the length of "unit1.". The value is all that follows the first equals sign:
        // "unit1.hostname=a=b" gives hostname with the value "a=b".
        if (text.startsWith(QLatin1String("unit1.")))
            state.insert(text.section(u'=', 0, 0).mid(6), text.section(u'=', 1));
    }
    return state;
}

std::string lanInterface(char lan)
{
    return environment(QStringLiteral("LAN_%1_IF").arg(QChar(lan).toUpper()));
}

QString unitSet()
{
    return QString::fromStdString(environment(QStringLiteral("TWO_LANS_UNIT_SET")));
}

std::vector<LanUnit> unitsOnTheLans()
{
    std::vector<LanUnit> units;
    for (const QString &id : QString::fromStdString(environment(QStringLiteral("TWO_LANS_UNITS"))).split(',')) {
        const QString key = QStringLiteral("UNIT_") + id.toUpper();
        const std::string lan = environment(key + QStringLiteral("_LAN"));
        // The first letter of the LAN's name picks the interface; environment() has thrown if
        // there was none.
        units.push_back({id, environment(key + QStringLiteral("_ADDR")), lanInterface(lan.front())});
    }
    return units;
}

namespace {

constexpr const char *NFT = "/usr/sbin/nft";
constexpr const char *COUNT_TABLE = "pellar_lan_counts";

QByteArray runNft(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess nft;
    nft.start(QString::fromLatin1(NFT), arguments);
    nft.write(input);
    // With "-f -" nft reads its rules up to the end of input, and without this it would wait until
    // the time limit.
    nft.closeWriteChannel();
    if (!nft.waitForFinished(10'000) || nft.exitStatus() != QProcess::NormalExit || nft.exitCode() != 0)
        throw std::runtime_error("nft " + arguments.join(u' ').toStdString() + " failed: "
                                 + nft.readAllStandardError().toStdString());
    return nft.readAllStandardOutput();
}

// One counter a LAN, made the first time one is asked, so that it counts
// from zero before anything this test sends.
void countUnitMessages()
{
    // Loading the rules again would append a second pair of counters to the same chain. The flag
    // is set after nft has succeeded, so a failed try is repeated at the next call.
    static bool counting = false;
    if (counting)
        return;
    // The output hook sees IPv4 packets sent from this network namespace, not those coming in, and
    // the accept policy lets them all pass.
    QByteArray rules = QByteArrayLiteral("table ip ") + COUNT_TABLE
                       + " {\n chain out {\n  type filter hook output priority 0; policy accept;\n";
    for (const char lan : {'a', 'b'})
        rules += QByteArrayLiteral("  oifname \"") + QByteArray::fromStdString(lanInterface(lan)) + "\" udp dport "
                 + QByteArray::number(core::UNIT_PORT) + " counter\n";
    rules += " }\n}\n";
    runNft({QStringLiteral("-f"), QStringLiteral("-")}, rules);
    counting = true;
}

} // namespace

// Gives the running total for the interface since the table was made. To measure one step, take
// the number before and after it and subtract.
std::uint64_t unitMessagesSent(const std::string &interface)
{
    countUnitMessages();
    const QJsonDocument listing = QJsonDocument::fromJson(
        runNft({QStringLiteral("-j"), QStringLiteral("list"), QStringLiteral("chain"), QStringLiteral("ip"),
                QString::fromLatin1(COUNT_TABLE), QStringLiteral("out")}));
    // The listing also has entries that are not rules; they give an empty object here, with no
    // expressions to go through.
    for (const QJsonValue &entry : listing.object().value(u"nftables").toArray()) {
        const QJsonObject rule = entry.toObject().value(u"rule").toObject();
        std::optional<std::uint64_t> packets;
        bool onInterface = false;
        for (const QJsonValue &expression : rule.value(u"expr").toArray()) {
            const QJsonObject object = expression.toObject();
            const QJsonObject match = object.value(u"match").toObject();
            // A rule lists its parts one by one: the interface match, the port match and the
            // counter. The port match has no "meta" key on its left, so it leaves onInterface as
            // it was.
            if (match.value(u"left").toObject().value(u"meta").toObject().value(u"key").toString() == u"oifname")
                onInterface = match.value(u"right").toString().toStdString() == interface;
            if (object.contains(u"counter"))
                packets = object.value(u"counter").toObject().value(u"packets").toInteger();
        }
        if (onInterface && packets)
            return *packets;
    }
    throw std::runtime_error("no counter for " + interface);
}

QString answerText(const std::string &from, const std::string &to, const std::string &interface,
                   const ByteVector &bytes)
{
    return QStringLiteral("%1:%2 > %3 on %4 | %5")
        .arg(QString::fromStdString(from))
        .arg(core::UNIT_PORT)
        .arg(QString::fromStdString(to), QString::fromStdString(interface), QString::fromLatin1(toHex(bytes)));
}

// Built on answerText(), so an answer as expected gives the very same string. A wrong source port
// is added at the end, which makes the comparison fail and shows why.
QString arrivalText(const Arrival &arrival)
{
    QString text = answerText(arrival.from, arrival.to, arrival.interface, arrival.bytes);
    if (arrival.fromPort != core::UNIT_PORT)
        text += QStringLiteral(" (from port %1)").arg(arrival.fromPort);
    return text;
}

// The name follows the header as it is, with no closing zero; an empty name leaves the three
// header bytes.
ByteVector discoveryAnswer(const QByteArray &name)
{
    ByteVector bytes = hexBytes("7B C8 7D");
    bytes.insert(bytes.end(), name.begin(), name.end());
    return bytes;
}

ProgramSide::ProgramSide()
    : m_listener(core::LISTEN_PORT)
{
}

// The interface goes with each message because a broadcast address alone does not tell which LAN
// is meant.
void ProgramSide::send(const std::string &interface, const std::string &address, const ByteVector &bytes) const
{
    m_sender.send(interface, address, core::UNIT_PORT, bytes);
}

// Asks the units one last question and takes whatever arrives before its answers as replies to
// what was sent earlier. This relies on a unit answering in the order it was asked. With no
// barrier units it returns at once and reads nothing.
ProgramSide::Answers ProgramSide::answersUntilBarrier(const std::vector<LanUnit> &barrierUnits) const
{
    // A set, so that two units on one LAN cause one broadcast there, not two.
    std::set<std::string> interfaces;
    std::set<std::pair<std::string, std::string>> waitingFor; // address, interface
    for (const LanUnit &unit : barrierUnits) {
        interfaces.insert(unit.interface);
        waitingFor.insert({unit.address, unit.interface});
    }
    for (const std::string &interface : interfaces)
        send(interface, BROADCAST, BARRIER_QUERY);

    Answers result;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + WAIT;
    while (!waitingFor.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        const auto arrival = m_listener.receive(left);
        if (!arrival)
            continue;
        // Each unit's barrier answer is taken out once. A second one, or one from a unit not
        // waited for, erases nothing and is kept among the answers, where a test can see it.
        if (arrival->bytes == BARRIER_ANSWER && waitingFor.erase({arrival->from, arrival->interface}) > 0)
            continue;
        result.answers << arrivalText(*arrival);
    }
    // Arrival order between units and LANs varies from run to run, so the lines are sorted for
    // comparing.
    result.answers.sort();
    for (const auto &[address, interface] : waitingFor)
        result.missing << QString::fromStdString(address + " on " + interface);
    return result;
}

// Gives the script's own exit code, or -1 if it could not start, crashed or took longer than 15
// seconds. A script still running then is killed as the QProcess goes out of scope.
int unitHelper(const QStringList &arguments)
{
    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedChannels);
    helper.start(QStringLiteral(PELLAR_SOURCE_DIR "/scripts/two-lans-unit"), arguments);
    const auto helperTime = std::chrono::milliseconds(WAIT * 3);
    if (!helper.waitForFinished(int(helperTime.count())) || helper.exitStatus() != QProcess::NormalExit)
        return -1;
    return helper.exitCode();
}

} // namespace lantest
