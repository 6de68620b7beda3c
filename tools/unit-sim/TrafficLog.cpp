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

std::string padded(std::string text, std::size_t width)
{
    if (text.size() < width)
        text.append(width - text.size(), ' ');
    return text;
}

std::string timeText(std::chrono::system_clock::time_point now = std::chrono::system_clock::now())
{
    using namespace std::chrono;
    const std::time_t seconds = system_clock::to_time_t(now);
    const auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<int>(millis));
    return text;
}

// The unit side of a received datagram: the addressed unit, or the broadcast
// address and whom it reached; the notes below the line tell why.
std::string recipientsText(const Datagram &datagram, const Outcome &outcome, const std::vector<SimUnit> &units)
{
    for (const SimUnit &unit : units) {
        if (unit.address == datagram.destination)
            return unitLabel(unit);
    }
    const std::string destination = dottedText(datagram.destination);
    if (outcome.recipients.empty())
        return destination + " > nobody";
    if (outcome.recipients.size() == 1)
        return destination + " > " + escapedText(units[outcome.recipients.front()].name);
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
    std::fflush(m_out);
}

void TrafficLog::info(std::string_view text)
{
    line(timeText() + "  " + std::string(text));
}

void TrafficLog::received(const Datagram &datagram, const Outcome &outcome, const std::vector<SimUnit> &units)
{
    line(timeText(datagram.arrival) + "  RECV  "
         + padded(endpointText(datagram.sender, datagram.senderPort), PEER_WIDTH) + " -> "
         + padded(recipientsText(datagram, outcome, units), UNIT_WIDTH) + ' '
         + padded(describeMessage(datagram.data), MESSAGE_WIDTH) + " | " + hexBytes(datagram.data));
    for (const std::string &text : outcome.notes)
        note(text);
}

void TrafficLog::sent(const SimUnit &unit, const Octets &to, std::uint16_t port, std::span<const std::uint8_t> bytes)
{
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
}

} // namespace unitsim
