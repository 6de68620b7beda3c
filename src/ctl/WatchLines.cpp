/*
 * Turns one received datagram into one line, appended to a string the caller keeps: columns for
 * people or a JSON object. append() turns away what does not begin as a message and picks the
 * format; both line makers then go through time, sender, interface, code and decoded value in that
 * order. What repeats from line to line is kept in the object: the code names from the
 * constructor, each interface's text from its first use, and the text of the last second seen. The
 * interface and time texts are kept in the object's one format, so that format must stay the same
 * for its whole life.
 */
#include "ctl/WatchLines.h"

#include "core/message/CodeNames.h"
#include "core/net/NetworkInterfaces.h"
#include "core/settings/SettingMessages.h"
#include "core/text/TerminalText.h"
#include "ctl/InterfaceJson.h"
#include "ctl/ItemText.h"
#include "ctl/JsonWriter.h"
#include "ctl/TextEncoding.h"

#include <QDateTime>

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace ctl {
namespace {

// The longest endpoint: 15 characters of address, the colon and 5 digits of port make 21.
constexpr std::size_t ENDPOINT_WIDTH = 21; // 255.255.255.255:65535
constexpr std::size_t INTERFACE_WIDTH = 8;
constexpr std::size_t CODE_WIDTH = 10; // NTP SERVER
constexpr const char *WATCH_COLUMN_GAP = "  ";
constexpr int MS_PER_SECOND = 1000;
constexpr int SECONDS_PER_MINUTE = 60;
constexpr int MINUTES_PER_HOUR = 60;

void appendNumber(std::string &out, std::uint64_t value)
{
    // The largest 64-bit value has 20 digits, so the conversion always has room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

void appendDotted(std::string &out, core::Ipv4Address address)
{
    // The literal's size counts its closing zero: 16 bytes for at most 15 characters, and no zero
    // is written.
    char text[sizeof "255.255.255.255"];
    char *end = text;
    const core::Octets octets = address.octets();
    for (std::size_t index = 0; index < octets.size(); ++index) {
        if (index > 0)
            *end++ = core::OCTET_SEPARATOR;
        end = std::to_chars(end, text + sizeof text, octets[index]).ptr;
    }
    out.append(text, end);
}

// Fills the column that began at columnStart with blanks to its width.
void padTo(std::string &out, std::size_t columnStart, std::size_t width)
{
    // A cell wider than its column is left whole and pushes the rest of the line to the right; the
    // comparison comes first because the unsigned subtraction would wrap.
    const std::size_t used = out.size() - columnStart;
    out.append(used < width ? width - used : 0, ' ');
}

// What a message says beyond its code: a discovery answer's unit name, an
// item's value, or nothing (a query, a code no unit uses).
struct Decoded {
    // Kept apart from the name, so that a discovery message with an empty name still shows "" and
    // not a missing value.
    bool isDiscovery = false;
    core::Text8 unitName;
    std::optional<core::ItemAnswer> item;
};

Decoded decode(const core::ReceiveBuffer &buffer)
{
    Decoded decoded;
    if (buffer.code() == core::MSG_DISCOVER) {
        decoded.isDiscovery = true;
        decoded.unitName = buffer.unitName();
    } else {
        decoded.item = core::decodeAnswer(buffer);
    }
    return decoded;
}

} // namespace

WatchLines::WatchLines(OutputFormat format)
    : m_format(format)
{
    // Looked up once for every code, so that a line only indexes the table by its code.
    for (std::size_t code = 0; code < m_codeNames.size(); ++code)
        m_codeNames[code] = core::codeName(std::uint8_t(code));
}

const std::string &WatchLines::interfaceText(unsigned index)
{
    // The entries stay sorted by interface index, and the place found here is also where a new one
    // must go in. A name is asked for once per index, so a later renaming does not show. Use the
    // returned reference before the next call, as an insertion may move the entries.
    const auto found = std::lower_bound(m_interfaceTexts.begin(), m_interfaceTexts.end(), index,
                                        [](const auto &entry, unsigned wanted) { return entry.first < wanted; });
    if (found != m_interfaceTexts.end() && found->first == index)
        return found->second;
    const std::string name = index == 0 ? std::string() : core::interfaceName(index);
    std::string text;
    if (m_format == OutputFormat::Json)
        text = interfaceJsonMembers(name);
    else
        text = name.empty() ? "-" : core::terminalUtf8(name);
    return m_interfaceTexts.emplace(found, index, std::move(text))->second;
}

void WatchLines::appendTime(std::string &out, std::chrono::system_clock::time_point time)
{
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    const std::int64_t second = sinceEpoch / MS_PER_SECOND;
    // The costly local time conversion runs only when the second changes; a flood of datagrams
    // within one second reuses both texts and differs only in the milliseconds.
    if (second != m_cachedSecond) {
        // Qt reads the local time and its offset from UTC as each system
        // keeps them (localtime_r and tm_gmtoff on Linux).
        const QDateTime local = QDateTime::fromSecsSinceEpoch(second, Qt::LocalTime);
        const QDate date = local.date();
        const QTime clock = local.time();
        char text[32];
        int length = 0;
        if (m_format == OutputFormat::Json)
            length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", date.year(), date.month(),
                                   date.day(), clock.hour(), clock.minute(), clock.second());
        else
            length = std::snprintf(text, sizeof text, "%02d:%02d:%02d", clock.hour(), clock.minute(), clock.second());
        // A failed snprintf gives a negative length, which would turn into a huge size.
        m_secondText.assign(text, std::size_t(std::max(length, 0)));
        const long offsetMinutes = long(local.offsetFromUtc() / SECONDS_PER_MINUTE);
        // The sign is written on its own, since dividing a negative offset would put a minus into
        // both parts: -210 minutes gives 210 / 60 = 3 and 210 % 60 = 30, so "-03:30".
        const long absolute = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
        std::snprintf(text, sizeof text, "%c%02ld:%02ld", offsetMinutes < 0 ? '-' : '+', absolute / MINUTES_PER_HOUR,
                      absolute % MINUTES_PER_HOUR);
        m_zoneText = text;
        m_cachedSecond = second;
    }
    out += m_secondText;
    const int millis = int(sinceEpoch % MS_PER_SECOND);
    // Three digits with leading zeros: 47 ms gives 0, 4 and 7, so ".047".
    const char fraction[] = {'.', char('0' + millis / 100), char('0' + millis / 10 % 10), char('0' + millis % 10)};
    out.append(fraction, sizeof fraction);
    if (m_format == OutputFormat::Json)
        out += m_zoneText;
}

bool WatchLines::append(std::string &out, const core::ReceivedDatagram &datagram)
{
    // The empty check must come first, as front() needs a byte to look at. On false nothing has
    // been appended, and the caller can count the datagram as ignored.
    if (datagram.bytes.empty() || datagram.bytes.front() != core::OPEN_BRACE)
        return false;
    if (m_format == OutputFormat::Json)
        appendJsonLine(out, datagram);
    else
        appendPeopleLine(out, datagram);
    return true;
}

void WatchLines::appendPeopleLine(std::string &out, const core::ReceivedDatagram &datagram)
{
    const core::ReceiveBuffer buffer(datagram.bytes);
    appendTime(out, datagram.arrivalTime);
    out += WATCH_COLUMN_GAP;
    const std::size_t endpointStart = out.size();
    appendDotted(out, datagram.senderAddress);
    out += ':';
    appendNumber(out, datagram.senderPort);
    padTo(out, endpointStart, ENDPOINT_WIDTH);
    out += WATCH_COLUMN_GAP;
    const std::size_t interfaceStart = out.size();
    out += interfaceText(datagram.arrivalInterface);
    padTo(out, interfaceStart, INTERFACE_WIDTH);
    out += WATCH_COLUMN_GAP;
    const std::size_t codeStart = out.size();
    out += m_codeNames[buffer.code()];
    const Decoded decoded = decode(buffer);
    // The code is padded only when a value follows, so a line without one ends right after the
    // code's name.
    if (decoded.isDiscovery || decoded.item) {
        padTo(out, codeStart, CODE_WIDTH);
        out += WATCH_COLUMN_GAP;
        if (decoded.isDiscovery) {
            out += '"';
            core::appendTerminalLatin1(out, decoded.unitName);
            out += '"';
        } else {
            appendValueText(out, *decoded.item);
        }
    }
    out += '\n';
}

void WatchLines::appendJsonLine(std::string &out, const core::ReceivedDatagram &datagram)
{
    const core::ReceiveBuffer buffer(datagram.bytes);
    out += "{\"time\":\"";
    appendTime(out, datagram.arrivalTime);
    out += "\",\"from\":\"";
    appendDotted(out, datagram.senderAddress);
    out += "\",\"port\":";
    appendNumber(out, datagram.senderPort);
    out += ',';
    // This text already holds complete JSON members, keys included, so only the commas around it
    // are added here.
    out += interfaceText(datagram.arrivalInterface);
    out += ",\"code\":";
    appendNumber(out, buffer.code());
    out += ",\"name\":\"";
    // The name goes in without escaping, so a code name must never hold a quote or a backslash.
    out += m_codeNames[buffer.code()];
    out += "\",\"value\":";
    const Decoded decoded = decode(buffer);
    if (decoded.isDiscovery) {
        appendJsonString(out, decoded.unitName);
    } else if (decoded.item) {
        // The writer appends to the same line, right after the "value" key written by hand above.
        JsonWriter json(out);
        writeValueJson(json, *decoded.item);
    } else {
        out += "null";
    }
    out += ",\"bytes\":\"";
    // The whole datagram as it arrived, so that a message whose value is null can still be
    // examined.
    appendHexBytes(out, datagram.bytes);
    out += "\"}\n";
}

} // namespace ctl
