/*
 * Puts a datagram into one line of words. describeMessage checks the three head bytes and has
 * payloadValue decode the rest by its code; both add to one list of remarks, which is printed last
 * in parentheses. Odd bytes are so reported beside the decoded value, and only an empty datagram
 * or a wrong first byte ends the description early.
 */
#include "MessageText.h"

#include <cstdio>
#include <optional>
#include <vector>

namespace unitsim {

using namespace core;

namespace {

inline constexpr std::size_t FLAG_SIZE = 1;
inline constexpr std::size_t ADDRESS_SIZE = 4;

std::string hexByte(std::uint8_t byte)
{
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

// Remarks about the payload's length against what the code wants.
void checkFixedSize(std::size_t payloadSize, std::size_t wanted, std::vector<std::string> &remarks)
{
    // With 4 bytes wanted, a payload of 2 is reported as short and one of 6 as having 2 extra
    // bytes.
    if (payloadSize < wanted)
        remarks.push_back("short: " + std::to_string(payloadSize) + " of " + std::to_string(wanted)
                          + " payload bytes, the rest read as 00");
    else if (payloadSize > wanted)
        remarks.push_back(std::to_string(payloadSize - wanted) + " extra bytes");
}

// The name ends at the first 00 or with the payload, whichever comes first. A host name should
// have that 00, a discovery answer need not.
std::string nameValue(std::span<const std::uint8_t> payload, std::vector<std::string> &remarks, bool wantsTerminator)
{
    std::size_t length = 0;
    while (length < payload.size() && payload[length] != 0)
        ++length;
    const std::string_view name(reinterpret_cast<const char *>(payload.data()), length);
    if (length == payload.size()) {
        if (wantsTerminator)
            remarks.push_back("no 00 at the end");
    } else if (length + 1 < payload.size()) {
        // With 7 bytes and the 00 at index 4, 7 - 4 - 1 = 2 bytes follow it.
        remarks.push_back(std::to_string(payload.size() - length - 1) + " bytes after the 00");
    }
    return quotedText(name);
}

std::string payloadValue(std::uint8_t code, const ReceiveBuffer &buffer, std::size_t payloadSize,
                         std::vector<std::string> &remarks)
{
    // subspan must stay inside the buffer, so the length is capped at the room behind the head.
    // The remarks on fixed sizes still use the uncapped payloadSize.
    const auto payload = std::span<const std::uint8_t>(buffer.bytes())
                             .subspan(HEAD_SIZE, std::min(payloadSize, RECEIVE_BUFFER_SIZE - HEAD_SIZE));
    switch (code) {
    case MSG_DHCP:
    case MSG_NTP_ENABLE: {
        checkFixedSize(payloadSize, FLAG_SIZE, remarks);
        const std::uint8_t byte = buffer.at(HEAD_SIZE);
        // A missing flag byte already has its "short" remark, so the value is judged only if it
        // arrived.
        if (payloadSize >= FLAG_SIZE && byte > 1)
            remarks.push_back("byte 3 is " + hexByte(byte) + ": only 01 means on");
        return flagText(buffer.flag());
    }
    case MSG_HOSTNAME: return nameValue(payload, remarks, true);
    case MSG_GATEWAY:
    case MSG_NETMASK:
    case MSG_IP:
    case MSG_NTP_SERVER: checkFixedSize(payloadSize, ADDRESS_SIZE, remarks); return dottedText(buffer.address());
    case MSG_MAC: checkFixedSize(payloadSize, MAC_SIZE, remarks); return buffer.macText();
    // A bare discovery is the request; one with a payload is an answer that carries the unit's
    // name.
    case MSG_DISCOVER: return payloadSize == 0 ? std::string() : nameValue(payload, remarks, false);
    default:
        // Codes from QUERY_OFFSET up to MSG_DISCOVER count as queries, which want no payload.
        if (code >= QUERY_OFFSET && code < MSG_DISCOVER)
            checkFixedSize(payloadSize, 0, remarks);
        else if (payloadSize > 0)
            remarks.push_back(std::to_string(payloadSize) + " payload bytes");
        return {};
    }
}

} // namespace

std::string describeMessage(std::span<const std::uint8_t> datagram)
{
    if (datagram.empty())
        return "EMPTY DATAGRAM";
    const ReceiveBuffer buffer(datagram);
    if (!buffer.startsWithBrace())
        return "NOT A UNIT MESSAGE (byte 0 is " + hexByte(buffer.at(0)) + ", not 7B)";

    std::vector<std::string> remarks;
    if (datagram.size() < HEAD_SIZE)
        remarks.push_back("only " + std::to_string(datagram.size()) + " bytes, a head has 3");
    else if (buffer.at(2) != CLOSE_BRACE)
        remarks.push_back("byte 2 is " + hexByte(buffer.at(2)) + ", not 7D");

    const std::uint8_t code = buffer.code();
    // Without the test, a datagram shorter than the head would wrap round to a huge unsigned size.
    const std::size_t payloadSize = datagram.size() > HEAD_SIZE ? datagram.size() - HEAD_SIZE : 0;
    std::string text = codeName(code);
    if (const std::string value = payloadValue(code, buffer, payloadSize, remarks); !value.empty())
        text += ' ' + value;
    for (std::size_t index = 0; index < remarks.size(); ++index)
        text += (index == 0 ? " (" : "; ") + remarks[index];
    if (!remarks.empty())
        text += ')';
    return text;
}

std::string hexBytes(std::span<const std::uint8_t> bytes)
{
    std::string text;
    for (std::size_t index = 0; index < bytes.size() && index < HEX_SHOWN_LIMIT; ++index) {
        if (index > 0)
            text += ' ';
        text += hexByte(bytes[index]);
    }
    if (bytes.size() > HEX_SHOWN_LIMIT)
        text += " ... (" + std::to_string(bytes.size()) + " bytes in all)";
    return text;
}

std::string escapedText(std::string_view text)
{
    std::string escaped;
    for (const char character : text) {
        const auto byte = static_cast<std::uint8_t>(character);
        // Escaping the backslash and the quote as well keeps the text unambiguous: a quote becomes
        // \x22 and cannot be taken for the closing one.
        if (byte < 0x20 || byte > 0x7E || character == '\\' || character == '"')
            escaped += "\\x" + hexByte(byte);
        else
            escaped += character;
    }
    return escaped;
}

std::string quotedText(std::string_view text)
{
    return '"' + escapedText(text) + '"';
}

std::string flagText(bool on)
{
    return on ? "on" : "off";
}

} // namespace unitsim
