/*
 * Turns datagrams, their outcomes and unit states into aligned text lines on a stream that the
 * caller supplies. All output passes through line(), which only fills the stream's buffer.
 * received() prints an outcome's notes straight after the datagram's own line, so the two stay
 * together, and it expects an outcome that the same unit set has produced.
 */
#include "TrafficLog.h"

#include "MessageText.h"
#include "SimAddress.h"

#include <chrono>
#include <ctime>

namespace unitsim {

namespace {

inline constexpr std::size_t PEER_WIDTH = 21; // 255.255.255.255:65535
inline constexpr std::size_t UNIT_WIDTH = 30;
inline constexpr std::size_t MESSAGE_WIDTH = 30;
// "hh:mm:ss.mmm  RECV  ": notes and states start under the peer column.
inline constexpr std::size_t PEER_COLUMN = 20;

// Text longer than the width is kept whole and pushes the later columns to the right, so nothing
// is cut.
std::string padded(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

// The value in `width` decimal digits, zeros in front.
void appendDigits(std::string &text, int value, std::size_t width)
{
    // Filled from the right: 7 in width 3 becomes 007. Digits that do not fit are lost at the
    // front, so the width must suit the value.
    std::string digits(width, '0');
    for (std::size_t at = width; at > 0 && value > 0; --at, value /= 10)
        digits[at - 1] = static_cast<char>('0' + value % 10);
    text += digits;
}

std::string timeText(std::chrono::system_clock::time_point now = std::chrono::system_clock::now())
{
    using namespace std::chrono;
    // Every line starts with the time: the local clock's reading is kept for
    // the second it belongs to (the simulator has one thread).
    static std::time_t shownSecond = -1;
    static std::string shownClock; // hh:mm:ss
    const std::time_t seconds = system_clock::to_time_t(now);
    // Arrival times and the present time both come through here, so the second can step back as
    // well as forward; testing for a difference covers both.
    if (seconds != shownSecond) {
        std::tm local{};
        ::localtime_r(&seconds, &local);
        shownClock.clear();
        appendDigits(shownClock, local.tm_hour, 2);
        shownClock += ':';
        appendDigits(shownClock, local.tm_min, 2);
        shownClock += ':';
        appendDigits(shownClock, local.tm_sec, 2);
        shownSecond = seconds;
    }
    std::string text = shownClock + '.';
    // The remainder is the part within the second: 61234 ms since the epoch gives 234.
    appendDigits(text, static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000), 3);
    return text;
}

// The unit side of a received datagram: the addressed unit, or the broadcast
// address and whom it reached; the notes below the line tell why.
std::string recipientsText(const Datagram &datagram, const Outcome &outcome, const UnitSet &units)
{
    // Looked up by destination, not by recipients, so a unicast that was ignored still shows its
    // unit. A unit that has just moved away may no longer be found here; its line then shows the
    // old address and, from the recipients, its name.
    if (const auto addressed = units.unitAt(datagram.destination))
        return unitLabel(units.units()[*addressed]);
    const std::string destination = dottedText(datagram.destination);
    if (outcome.recipients.empty())
        return destination + " > nobody";
    if (outcome.recipients.size() == 1)
        return destination + " > " + escapedText(units.units()[outcome.recipients.front()].name);
    return destination + " > all";
}

} // namespace

TrafficLog::TrafficLog(std::FILE *out)
    : m_out(out)
{
}

void TrafficLog::line(const std::string &text)
{
    std::fputs(text.c_str(), m_out);
    std::fputc('\n', m_out);
}

void TrafficLog::flush()
{
    std::fflush(m_out);
}

void TrafficLog::info(std::string_view text)
{
    line(timeText() + "  " + std::string(text));
    flush();
}

void TrafficLog::received(const Datagram &datagram, const Outcome &outcome, const UnitSet &units)
{
    // Stamped with the datagram's arrival, not the moment of printing, so lines printed in one
    // batch still show when each one came.
    line(timeText(datagram.arrival) + "  RECV  "
         + padded(endpointText(datagram.sender, datagram.senderPort), PEER_WIDTH) + " -> "
         + padded(recipientsText(datagram, outcome, units), UNIT_WIDTH) + ' '
         + padded(describeMessage(datagram.data), MESSAGE_WIDTH) + " | " + hexBytes(datagram.data));
    for (const std::string &text : outcome.notes)
        note(text);
}

void TrafficLog::sent(const SimUnit &unit, const Octets &to, std::uint16_t port, std::span<const std::uint8_t> bytes)
{
    // No time is passed, so a sent line shows when it was logged.
    line(timeText() + "  SEND  " + padded(endpointText(to, port), PEER_WIDTH) + " <- "
         + padded(unitLabel(unit), UNIT_WIDTH) + ' ' + padded(describeMessage(bytes), MESSAGE_WIDTH) + " | "
         + hexBytes(bytes));
}

void TrafficLog::note(std::string_view text)
{
    line(std::string(PEER_COLUMN, ' ') + "= " + std::string(text));
}

void TrafficLog::states(const std::vector<SimUnit> &units)
{
    for (const SimUnit &unit : units)
        line(std::string(PEER_COLUMN, ' ')
             + padded("#" + std::to_string(unit.number) + ' ' + unitLabel(unit), UNIT_WIDTH) + ' '
             + settingsText(unit));
    flush();
}

} // namespace unitsim
