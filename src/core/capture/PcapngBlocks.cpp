/*
 * Each public function gathers a body of little-endian fields, adds options closed by an end
 * marker, and hands it to wholeBlock(), which frames it with the type and two lengths. The
 * functions share no state, so the caller sets the order: section header, interface description,
 * then packets.
 */
#include "core/capture/PcapngBlocks.h"

#include <algorithm>

namespace core {
namespace {

// Reads the same in either byte order, so a reader can recognise the block before the magic tells
// it the order.
constexpr std::uint32_t SECTION_HEADER_TYPE = 0x0A0D0D0A;
constexpr std::uint32_t INTERFACE_DESCRIPTION_TYPE = 0x00000001;
constexpr std::uint32_t ENHANCED_PACKET_TYPE = 0x00000006;
constexpr std::uint32_t BYTE_ORDER_MAGIC = 0x1A2B3C4D;
constexpr std::uint16_t MAJOR_VERSION = 1;
constexpr std::uint16_t MINOR_VERSION = 0;
// The section's length is not known while it is being written.
constexpr std::uint64_t SECTION_LENGTH_UNKNOWN = ~std::uint64_t{0};

constexpr std::uint16_t OPTION_END = 0;
// Option codes count per block type: the same number means something else in another block.
constexpr std::uint16_t SHB_USERAPPL = 4;
constexpr std::uint16_t IF_TSRESOL = 9;
constexpr std::uint16_t EPB_FLAGS = 2;
// epb_flags bits 0-1: the packet's direction.
constexpr std::uint32_t FLAGS_INBOUND = 0x1;
constexpr std::uint32_t FLAGS_OUTBOUND = 0x2;

constexpr std::size_t BLOCK_ALIGNMENT = 4;
constexpr std::size_t LONGEST_OPTION_VALUE = 0xFFFF;

void appendLittleEndian16(QByteArray &out, std::uint16_t value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void appendLittleEndian32(QByteArray &out, std::uint32_t value)
{
    // Lowest byte first whatever the host's order: 0x1A2B3C4D leaves as 4D 3C 2B 1A.
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xFF));
}

void appendLittleEndian64(QByteArray &out, std::uint64_t value)
{
    appendLittleEndian32(out, std::uint32_t(value));
    appendLittleEndian32(out, std::uint32_t(value >> 32));
}

// Pads by the whole buffer's size, which works because a body starts 8 bytes into its block and so
// shares its alignment.
void padToBlockAlignment(QByteArray &out)
{
    while (std::size_t(out.size()) % BLOCK_ALIGNMENT != 0)
        out.append('\0');
}

void appendOption(QByteArray &out, std::uint16_t code, const QByteArray &value)
{
    // The option's length field has 16 bits, so a longer value is cut to fit it.
    const QByteArray kept = value.left(qsizetype(LONGEST_OPTION_VALUE));
    appendLittleEndian16(out, code);
    // States the length without padding: a one-byte value is written as length 1 and takes 8 bytes
    // with its code and three zeros.
    appendLittleEndian16(out, std::uint16_t(kept.size()));
    out.append(kept);
    padToBlockAlignment(out);
}

void appendOptionEnd(QByteArray &out)
{
    appendLittleEndian16(out, OPTION_END);
    appendLittleEndian16(out, 0);
}

// A block's type, its total length before and after the body, the body as
// given (already a multiple of four bytes long).
QByteArray wholeBlock(std::uint32_t type, const QByteArray &body)
{
    // Counts the type and both length fields: the interface description's body of 20 bytes makes a
    // block of 32. The length repeated at the end lets a reader step backwards.
    const auto totalLength = std::uint32_t(4 + 4 + body.size() + 4);
    QByteArray block;
    block.reserve(qsizetype(totalLength));
    appendLittleEndian32(block, type);
    appendLittleEndian32(block, totalLength);
    block.append(body);
    appendLittleEndian32(block, totalLength);
    return block;
}

} // namespace

QByteArray sectionHeaderBlock(std::string_view application)
{
    QByteArray body;
    appendLittleEndian32(body, BYTE_ORDER_MAGIC);
    appendLittleEndian16(body, MAJOR_VERSION);
    appendLittleEndian16(body, MINOR_VERSION);
    appendLittleEndian64(body, SECTION_LENGTH_UNKNOWN);
    if (!application.empty())
        appendOption(body, SHB_USERAPPL, QByteArray(application.data(), qsizetype(application.size())));
    appendOptionEnd(body);
    return wholeBlock(SECTION_HEADER_TYPE, body);
}

QByteArray interfaceDescriptionBlock(std::uint32_t snapLength)
{
    QByteArray body;
    appendLittleEndian16(body, LINKTYPE_IPV4);
    appendLittleEndian16(body, 0); // reserved
    appendLittleEndian32(body, snapLength);
    // Without this option readers take the time stamps as microseconds.
    appendOption(body, IF_TSRESOL, QByteArray(1, char(NANOSECOND_RESOLUTION)));
    appendOptionEnd(body);
    return wholeBlock(INTERFACE_DESCRIPTION_TYPE, body);
}

QByteArray enhancedPacketBlock(const QByteArray &packet, std::uint32_t originalLength,
                               std::chrono::nanoseconds time, CaptureDirection direction)
{
    // Before the epoch there is nothing to capture; a clock set that far
    // back reads as the epoch itself.
    const auto stamp = std::uint64_t(std::max(time.count(), std::chrono::nanoseconds::rep{0}));
    QByteArray flags;
    appendLittleEndian32(flags, direction == CaptureDirection::Received ? FLAGS_INBOUND : FLAGS_OUTBOUND);

    QByteArray body;
    // Room for 20 bytes of fixed fields, up to 3 of padding, 8 for the flags option and 4 for the
    // end marker, 35 at most.
    body.reserve(packet.size() + 40);
    appendLittleEndian32(body, 0); // the one interface
    // The format wants the stamp's upper half first, each half little-endian, so
    // appendLittleEndian64() would swap them.
    appendLittleEndian32(body, std::uint32_t(stamp >> 32));
    appendLittleEndian32(body, std::uint32_t(stamp));
    appendLittleEndian32(body, std::uint32_t(packet.size()));
    // Keeps the stated original length from falling below the bytes stored.
    appendLittleEndian32(body, std::max(originalLength, std::uint32_t(packet.size())));
    body.append(packet);
    padToBlockAlignment(body);
    appendOption(body, EPB_FLAGS, flags);
    appendOptionEnd(body);
    return wholeBlock(ENHANCED_PACKET_TYPE, body);
}

} // namespace core
