/*
 * Turns the raw bytes of a datagram into one line of log text. describeMessage() checks the head,
 * takes the name from codeName() and the value from payloadValue(), and lets both the head check
 * and the payload decoding add to one list of remarks, which it puts in parentheses at the end. A
 * malformed message is still decoded as far as it goes, as long as its first byte marks it as a
 * unit message.
 */
#include "MessageText.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace unitsim {

namespace {

inline constexpr std::size_t FLAG_SIZE = 1;
inline constexpr std::size_t ADDRESS_SIZE = 4;
inline constexpr std::size_t MAC_SIZE = std::tuple_size_v<MacBytes>;

// Gives nothing for discovery, queries and unknown codes, so codeName() can try it on the code
// itself and again on the item behind a query.
std::optional<std::string_view> itemName(std::uint8_t code)
{
    switch (code) {
    case CODE_DHCP: return "DHCP";
    case CODE_NTP: return "NTP";
    case CODE_HOSTNAME: return "HOSTNAME";
    case CODE_GATEWAY: return "GATEWAY";
    case CODE_NETMASK: return "NETMASK";
    case CODE_IP: return "IP";
    case CODE_MAC: return "MAC";
    case CODE_NTP_SERVER: return "NTP SERVER";
    default: return std::nullopt;
    }
}

std::string hexByte(std::uint8_t byte)
{
    constexpr char DIGITS[] = "0123456789ABCDEF";
    // The braces build a string of two characters, high half first: 0x7B splits into 7 and 11,
    // giving "7B".
    return {DIGITS[byte >> 4], DIGITS[byte & 0x0F]};
}

// Remarks about the payload's length against what the code wants.
void checkFixedSize(std::size_t payloadSize, std::size_t wanted, std::vector<std::string> &remarks)
{
    // A gateway with two payload bytes gives "short: 2 of 4 payload bytes, the rest read as 00".
    // With wanted at 0, as for queries, only the second branch can apply.
    if (payloadSize < wanted)
        remarks.push_back("short: " + std::to_string(payloadSize) + " of " + std::to_string(wanted)
                          + " payload bytes, the rest read as 00");
    else if (payloadSize > wanted)
        remarks.push_back(std::to_string(payloadSize - wanted) + " extra bytes");
}

std::string nameValue(std::span<const std::uint8_t> payload, std::vector<std::string> &remarks, bool wantsTerminator)
{
    std::size_t length = 0;
    while (length < payload.size() && payload[length] != 0)
        ++length;
    const std::string_view name(reinterpret_cast<const char *>(payload.data()), length);
    // Reaching the end means that no 00 was found, which includes an empty payload. Otherwise the
    // 00 sits at length, and whatever follows it is counted: "cam", 00 and two more bytes make 6 -
    // 3 - 1 = 2.
    if (length == payload.size()) {
        if (wantsTerminator)
            remarks.push_back("no 00 at the end");
    } else if (length + 1 < payload.size()) {
        remarks.push_back(std::to_string(payload.size() - length - 1) + " bytes after the 00");
    }
    return quotedText(name);
}

std::string payloadValue(const MessageReader &message, std::vector<std::string> &remarks)
{
    const std::uint8_t code = message.code();
    const std::size_t payloadSize = message.payload().size();
    // A name shows as far as a receiver reads; the hex beside it shows the rest.
    const auto shownPayload = message.payload().first(std::min(payloadSize, EXAMINED_SIZE - HEAD_SIZE));
    switch (code) {
    case CODE_DHCP:
    case CODE_NTP: {
        checkFixedSize(payloadSize, FLAG_SIZE, remarks);
        const std::uint8_t byte = message.at(HEAD_SIZE);
        // 00 and 01 pass without a remark, and a missing byte is left to the size check above.
        if (payloadSize >= FLAG_SIZE && byte > 1)
            remarks.push_back("byte 3 is " + hexByte(byte) + ": only 01 means on");
        return flagText(message.flag());
    }
    case CODE_HOSTNAME: return nameValue(shownPayload, remarks, true);
    case CODE_GATEWAY:
    case CODE_NETMASK:
    case CODE_IP:
    case CODE_NTP_SERVER: checkFixedSize(payloadSize, ADDRESS_SIZE, remarks); return dottedText(message.address());
    case CODE_MAC: checkFixedSize(payloadSize, MAC_SIZE, remarks); return macText(message.mac());
    // Without a payload this is the discovery request, which has no value to show. With one it is
    // a unit's answer, whose name ends with the datagram, so a missing 00 earns no remark.
    case CODE_DISCOVER: return payloadSize == 0 ? std::string() : nameValue(shownPayload, remarks, false);
    default:
        if (isQueryCode(code))
            checkFixedSize(payloadSize, 0, remarks);
        else if (payloadSize > 0)
            remarks.push_back(std::to_string(payloadSize) + " payload bytes");
        // The empty text tells describeMessage() to add no value after the name.
        return {};
    }
}

} // namespace

std::string codeName(std::uint8_t code)
{
    if (const auto name = itemName(code))
        return std::string(*name);
    if (code == CODE_DISCOVER)
        return "DISCOVER";
    if (isQueryCode(code)) {
        // Queries are the item's code plus QUERY_BASE: 0x67 is 103, which leads back to item 3 and
        // "QUERY HOSTNAME".
        const auto item = static_cast<std::uint8_t>(code - QUERY_BASE);
        const auto name = itemName(item);
        return "QUERY " + (name ? std::string(*name) : "ITEM " + std::to_string(item));
    }
    return "CODE " + std::to_string(code);
}

std::string describeMessage(std::span<const std::uint8_t> datagram)
{
    // Comes before the head check because the text for a foreign message quotes byte 0, which an
    // empty datagram lacks.
    if (datagram.empty())
        return "EMPTY DATAGRAM";
    const MessageReader message(datagram);
    if (!message.isUnitMessage())
        return "NOT A UNIT MESSAGE (byte 0 is " + hexByte(message.at(0)) + ", not 7B)";

    std::vector<std::string> remarks;
    // A datagram this short has no byte 2 to judge, so at most one of these two remarks is made.
    if (datagram.size() < HEAD_SIZE)
        remarks.push_back("only " + std::to_string(datagram.size()) + " bytes, a head has 3");
    else if (message.at(2) != CLOSE_BRACE)
        remarks.push_back("byte 2 is " + hexByte(message.at(2)) + ", not 7D");

    std::string text = codeName(message.code());
    // Has to run before the remarks are written out, since decoding the payload may add some.
    // Those about the head stay in front.
    if (const std::string value = payloadValue(message, remarks); !value.empty())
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
    // A datagram of 60 bytes shows 48 pairs, then " ... (60 bytes in all)".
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
        // The backslash and the quote are escaped too, so a name that really contains the
        // characters \xFC reads differently from one holding the byte FC, and a quote inside a
        // name cannot look like its end.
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

std::string macText(const MacBytes &mac)
{
    std::string text;
    for (const std::uint8_t byte : mac)
        text += (text.empty() ? "" : "-") + hexByte(byte);
    return text;
}

} // namespace unitsim
