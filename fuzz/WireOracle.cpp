/*
 * Works out the value an answer about an item should carry, without using the core's decoder, so
 * that the two readings can be compared. Payload reads go through byteAt, which keeps the buffer
 * limit and the zero fill in one place, so even an empty datagram gives a value.
 */
#include "WireOracle.h"

#include <algorithm>

namespace fuzzcheck {
namespace {

constexpr std::uint8_t FLAG_ON = 0x01;

template<std::size_t N> std::array<std::uint8_t, N> bytesAt(std::span<const std::uint8_t> datagram)
{
    std::array<std::uint8_t, N> bytes{};
    for (std::size_t i = 0; i < N; ++i)
        bytes[i] = byteAt(datagram, core::HEAD_SIZE + i);
    return bytes;
}

} // namespace

std::uint8_t byteAt(std::span<const std::uint8_t> datagram, std::size_t position)
{
    // For a datagram of 3 bytes kept is 3, so position 3 already reads as 0.
    const std::size_t kept = std::min(datagram.size(), core::RECEIVE_BUFFER_SIZE);
    return position < kept ? datagram[position] : 0;
}

core::Text8 nameAt(std::span<const std::uint8_t> datagram, std::size_t limit)
{
    core::Text8 name;
    for (std::size_t i = 0; i < limit; ++i) {
        const std::uint8_t byte = byteAt(datagram, core::HEAD_SIZE + i);
        if (byte == 0)
            break;
        name.push_back(char(byte));
    }
    return name;
}

ItemValue valueAt(std::span<const std::uint8_t> datagram, core::SettingItem item)
{
    using core::SettingItem;
    switch (item) {
    case SettingItem::Dhcp:
    // Only 0x01 means on; 0x02 or 0xFF reads as off.
    case SettingItem::Ntp: return byteAt(datagram, core::HEAD_SIZE) == FLAG_ON;
    case SettingItem::HostName: return nameAt(datagram, core::HOST_NAME_LIMIT);
    case SettingItem::Mac: return bytesAt<core::MAC_SIZE>(datagram);
    case SettingItem::Gateway:
    case SettingItem::Netmask:
    case SettingItem::Ip:
    case SettingItem::NtpServer: return bytesAt<core::OCTET_COUNT>(datagram);
    }
    // Reached only when item is none of the enumerators above.
    return false;
}

} // namespace fuzzcheck
