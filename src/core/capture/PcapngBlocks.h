#pragma once
// The three pcapng blocks a capture is made of, each as the bytes of one
// whole block: a section header, one interface description, and an enhanced
// packet block per datagram. Little-endian, as the section header's
// byte-order magic tells every reader.

#include "core/capture/CapturedDatagram.h"

#include <QByteArray>

#include <chrono>
#include <cstdint>
#include <string_view>

namespace core {

// Raw IPv4: each packet starts with its IPv4 header, no link-layer header.
inline constexpr std::uint16_t LINKTYPE_IPV4 = 228;
// Time stamps count nanoseconds (if_tsresol 9: 10^-9 s).
inline constexpr std::uint8_t NANOSECOND_RESOLUTION = 9;

// application: what wrote the capture (shb_userappl), in UTF-8.
QByteArray sectionHeaderBlock(std::string_view application);
// The one interface every packet of the capture is on.
QByteArray interfaceDescriptionBlock(std::uint32_t snapLength);
// packet: what is kept of it; originalLength: its length on the wire.
QByteArray enhancedPacketBlock(const QByteArray &packet, std::uint32_t originalLength,
                               std::chrono::nanoseconds time, CaptureDirection direction);

} // namespace core
