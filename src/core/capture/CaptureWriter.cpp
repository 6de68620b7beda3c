/*
 * Turns each datagram into an IPv4 packet, then into a pcapng block that passes through one
 * checked write and flush. The constructor writes the two leading blocks first, and the first
 * error text kept stops every later write.
 */
#include "core/capture/CaptureWriter.h"

#include "core/capture/Ipv4UdpPacket.h"
#include "core/capture/PcapngBlocks.h"

#include <algorithm>

namespace core {

CaptureWriter::CaptureWriter(std::unique_ptr<QFileDevice> file, std::string_view application)
    : m_file(std::move(file))
{
    // The error set here also keeps write() from reaching a null file.
    if (!m_file || !m_file->isWritable()) {
        m_error = QStringLiteral("the capture file is not open for writing");
        return;
    }
    if (writeBlock(sectionHeaderBlock(application)))
        writeBlock(interfaceDescriptionBlock(std::uint32_t(IPV4_UDP_HEADERS_SIZE + CAPTURED_DATAGRAM_LIMIT)));
}

bool CaptureWriter::write(const CapturedDatagram &datagram)
{
    if (failed())
        return false;
    const auto kept = datagram.bytes.first(std::min(datagram.bytes.size(), CAPTURED_DATAGRAM_LIMIT));
    // An originalLength of 0 with 100 bytes gives 100, and the block then states 128 with the
    // headers.
    const std::size_t wireLength = std::min(std::max(datagram.originalLength, datagram.bytes.size()), LONGEST_UDP_PAYLOAD);
    const QByteArray packet = ipv4UdpPacket(datagram.source, datagram.destination, kept, wireLength);
    return writeBlock(enhancedPacketBlock(packet, std::uint32_t(IPV4_UDP_HEADERS_SIZE + wireLength), datagram.time,
                                          datagram.direction));
}

bool CaptureWriter::writeBlock(const QByteArray &block)
{
    if (m_file->write(block) != block.size() || !m_file->flush()) {
        m_error = m_file->errorString();
        // failed() tests this text, so left empty it would let further blocks follow a broken one.
        if (m_error.isEmpty())
            m_error = QStringLiteral("the capture file took only part of a block");
        return false;
    }
    return true;
}

} // namespace core
