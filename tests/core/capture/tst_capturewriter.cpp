/*
 * Checks the pcapng blocks, the IPv4 and UDP headers and the capture writer that puts them
 * together. The block and header builders are compared with bytes spelled out in hex; the writer
 * tests then reuse those builders to say what a file must hold. Those tests hand an open file to a
 * CaptureWriter, write datagrams, and read the path back through fileBytes and blocksOf while the
 * writer is still alive, so they see what has reached the file and not what waits in a buffer.
 * FileWithRoom stands in for a full disk. The tests share one temporary directory.
 */
#include "TestBytes.h"
#include "core/capture/CaptureWriter.h"
#include "core/capture/Ipv4UdpPacket.h"
#include "core/capture/PcapngBlocks.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace core;
using namespace std::chrono_literals;

// Needed before CaptureDirection can be a QTest column, since addColumn and QFETCH look a type up
// through Qt's meta-type system. It has to stand at global scope, outside any namespace.
Q_DECLARE_METATYPE(core::CaptureDirection)

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

std::uint32_t readLittle32(const QByteArray &bytes, qsizetype at)
{
    std::uint32_t value = 0;
    // Goes from the highest byte down, so 1C 20 00 00 becomes 0x201C. Nothing here checks the
    // range: the caller must know that four bytes follow `at`.
    for (int index = 3; index >= 0; --index)
        value = value << 8 | std::uint8_t(bytes[at + index]);
    return value;
}

std::uint16_t readBig16(const QByteArray &bytes, qsizetype at)
{
    // The casts to an unsigned byte matter where char is signed: 0x82 would otherwise widen to a
    // negative number and spoil the high half. 82 36 gives 33334.
    return std::uint16_t(std::uint8_t(bytes[at]) << 8 | std::uint8_t(bytes[at + 1]));
}

// RFC 1071's check, apart from the sum the writer makes: the one's-complement
// sum of every 16-bit word of a header, its checksum included, is 0xFFFF.
bool headerSumsToAllOnes(const QByteArray &header)
{
    std::uint32_t sum = 0;
    for (qsizetype at = 0; at + 1 < header.size(); at += 2)
        sum += readBig16(header, at);
    // Adds the carries back in until 16 bits are left. The header in ipv4UdpHeaders sums to
    // 0x3FFFC, and 0xFFFC + 3 is 0xFFFF.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return sum == 0xFFFF;
}

// One block as found in the file. The bytes are the whole block, with type and both lengths, so
// offsets into them count from the block's first byte.
struct Block {
    std::uint32_t type = 0;
    QByteArray bytes;
};

// Splits a capture into blocks by their lengths, checking on the way what
// every reader relies on: the length at each end, a multiple of four.
QList<Block> blocksOf(const QByteArray &file)
{
    QList<Block> blocks;
    qsizetype at = 0;
    while (at < file.size()) {
        // Twelve bytes are the least a block can have: type, length and the length again. Testing
        // this first keeps the read of the length at `at + 4` inside the file.
        if (file.size() - at < 12) {
            qWarning("a block's head is cut off at %lld", qlonglong(at));
            return {};
        }
        const std::uint32_t length = readLittle32(file, at + 4);
        // The order counts: the trailing length is read only once the block is known to end within
        // the file. Refusing lengths under 12 also keeps a zero length from looping forever.
        if (length % 4 != 0 || length < 12 || at + qsizetype(length) > file.size()
            || readLittle32(file, at + qsizetype(length) - 4) != length) {
            qWarning("a broken block at %lld", qlonglong(at));
            // One bad block discards the good ones before it as well, so a caller that compares
            // the number of blocks fails on a torn file.
            return {};
        }
        blocks.append({readLittle32(file, at), file.mid(at, qsizetype(length))});
        at += qsizetype(length);
    }
    return blocks;
}

// Read through a handle of its own, as another process would see the file.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that can't be opened reads as empty, which blocksOf turns into no blocks.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

CaptureEndpoint endpoint(Octets address, std::uint16_t port)
{
    return {Ipv4Address(address), port};
}

// A file with room for a given number of bytes, like a disk that fills up.
class FileWithRoom final : public QFile
{
public:
    FileWithRoom(const QString &path, qint64 room)
        : QFile(path)
        , m_room(room)
    {
    }
    int writeCalls() const { return m_writeCalls; }

protected:
    // QIODevice::write ends up here, so this sees each write the file's owner makes. A write fits
    // whole or is refused whole; a refusal leaves the room as it was, so a later, smaller write
    // could still succeed.
    qint64 writeData(const char *data, qint64 length) override
    {
        ++m_writeCalls;
        if (length > m_room) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        m_room -= length;
        return QFile::writeData(data, length);
    }

private:
    qint64 m_room;
    int m_writeCalls = 0;
};

} // namespace

// Qt Test runs each slot as a test, and one with a matching _data slot once for each row that slot
// adds.
class TestCaptureWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sectionHeader_data();
    void sectionHeader();
    void interfaceDescription();
    void enhancedPacket_data();
    void enhancedPacket();
    void ipv4UdpHeaders();
    void headerChecksum_data();
    void headerChecksum();
    void knownChecksum();
    void captureFile();
    void cutDatagram_data();
    void cutDatagram();
    void everyBlockReachesTheFileWhenWritten();
    void failedWriteEndsTheCapture();

private:
    // Removed with its contents when the test object goes. Tests that write a file use a name of
    // their own in it; cutDatagram uses the same name again for each row.
    QTemporaryDir m_dir;
};

void TestCaptureWriter::sectionHeader_data()
{
    QTest::addColumn<QByteArray>("application");
    QTest::addColumn<QByteArray>("block");

    // %1 is the low byte of the block length and must match the length at the end. For the 16-byte
    // name that is 24 bytes of head, 4 + 16 of option, 4 of end option and 4 of trailing length:
    // 52, or 0x34.
    const char *head = "0A 0D 0D 0A %1 00 00 00 4D 3C 2B 1A 01 00 00 00 FF FF FF FF FF FF FF FF";
    QTest::newRow("a name of four-byte words, no padding")
        << QByteArray("pellar-ctl 0.1.0")
        << hex(QByteArray(head).replace("%1", "34")
               + " 04 00 10 00 70 65 6C 6C 61 72 2D 63 74 6C 20 30 2E 31 2E 30 00 00 00 00 34 00 00 00");
    // The option's own length stays 5, without the padding, while the block length counts all
    // eight bytes: 24 + 4 + 8 + 4 + 4 is 44, or 0x2C.
    QTest::newRow("a five-byte name padded to eight")
        << QByteArray("abcde") << hex(QByteArray(head).replace("%1", "2C") + " 04 00 05 00 61 62 63 64 65 00 00 00"
                                      + " 00 00 00 00 2C 00 00 00");
    QTest::newRow("no name, no option but the end")
        << QByteArray() << hex(QByteArray(head).replace("%1", "20") + " 00 00 00 00 20 00 00 00");
}

void TestCaptureWriter::sectionHeader()
{
    QFETCH(QByteArray, application);
    QFETCH(QByteArray, block);
    QCOMPARE(toHex(sectionHeaderBlock(application.toStdString())), toHex(block));
}

// A resolution of 9 means ticks of 10^-9 s, which is why the packet blocks can carry plain
// nanosecond counts. Changing one without the other would shift every time a reader shows.
void TestCaptureWriter::interfaceDescription()
{
    // Link type 228, snap length 8220 (0x201C), if_tsresol 9 padded to four.
    QCOMPARE(toHex(interfaceDescriptionBlock(8220)),
             toHex(hex("01 00 00 00 20 00 00 00 E4 00 00 00 1C 20 00 00 09 00 01 00 09 00 00 00 00 00 00 00"
                       " 20 00 00 00")));
}

void TestCaptureWriter::enhancedPacket_data()
{
    QTest::addColumn<QByteArray>("packet");
    // QTest insists that a value's type is exactly its column's, hence the 3u, qint64(-1) and
    // similar casts in the rows.
    QTest::addColumn<uint>("originalLength");
    QTest::addColumn<qint64>("nanoseconds");
    QTest::addColumn<CaptureDirection>("direction");
    QTest::addColumn<QByteArray>("block");

    // 1,700,000,000.123456789 s is 0x17979CFE 3D85CD15 ns: the high word first.
    const qint64 stamp = 1'700'000'000'123'456'789;
    // Fixed fields take 28 bytes, then the padded packet, 8 for the direction flags, 4 for the end
    // option and 4 for the trailing length: 48, or 0x30. The captured length stays 3 although four
    // bytes are stored. The flags are 1 for inbound and 2 for outbound.
    QTest::newRow("three bytes padded to four, inbound")
        << hex("AA BB CC") << 3u << stamp << CaptureDirection::Received
        << hex("06 00 00 00 30 00 00 00 00 00 00 00 FE 9C 97 17 15 CD 85 3D 03 00 00 00 03 00 00 00"
               " AA BB CC 00 02 00 04 00 01 00 00 00 00 00 00 00 30 00 00 00");
    QTest::newRow("four bytes need no padding, outbound")
        << hex("AA BB CC DD") << 4u << stamp << CaptureDirection::Sent
        << hex("06 00 00 00 30 00 00 00 00 00 00 00 FE 9C 97 17 15 CD 85 3D 04 00 00 00 04 00 00 00"
               " AA BB CC DD 02 00 04 00 02 00 00 00 00 00 00 00 30 00 00 00");
    QTest::newRow("five bytes padded to eight")
        << hex("01 02 03 04 05") << 5u << stamp << CaptureDirection::Received
        << hex("06 00 00 00 34 00 00 00 00 00 00 00 FE 9C 97 17 15 CD 85 3D 05 00 00 00 05 00 00 00"
               " 01 02 03 04 05 00 00 00 02 00 04 00 01 00 00 00 00 00 00 00 34 00 00 00");
    QTest::newRow("a cut packet keeps its original length")
        << hex("AA BB CC DD") << 9028u << stamp << CaptureDirection::Received
        << hex("06 00 00 00 30 00 00 00 00 00 00 00 FE 9C 97 17 15 CD 85 3D 04 00 00 00 44 23 00 00"
               " AA BB CC DD 02 00 04 00 01 00 00 00 00 00 00 00 30 00 00 00");
    // A packet can't have been shorter on the wire than what was kept of it, so 2 is raised to 4.
    QTest::newRow("an original length under the kept one is the kept one")
        << hex("AA BB CC DD") << 2u << stamp << CaptureDirection::Received
        << hex("06 00 00 00 30 00 00 00 00 00 00 00 FE 9C 97 17 15 CD 85 3D 04 00 00 00 04 00 00 00"
               " AA BB CC DD 02 00 04 00 01 00 00 00 00 00 00 00 30 00 00 00");
    // Taken as unsigned, -1 would fill both time words with ones and land centuries ahead; the
    // block must hold zeros instead.
    QTest::newRow("a time before the epoch is the epoch")
        << hex("AA BB CC DD") << 4u << qint64(-1) << CaptureDirection::Sent
        << hex("06 00 00 00 30 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 04 00 00 00 04 00 00 00"
               " AA BB CC DD 02 00 04 00 02 00 00 00 00 00 00 00 30 00 00 00");
}

void TestCaptureWriter::enhancedPacket()
{
    QFETCH(QByteArray, packet);
    QFETCH(uint, originalLength);
    QFETCH(qint64, nanoseconds);
    QFETCH(CaptureDirection, direction);
    QFETCH(QByteArray, block);
    QCOMPARE(toHex(enhancedPacketBlock(packet, originalLength, std::chrono::nanoseconds(nanoseconds), direction)),
             toHex(block));
}

// The checksum can be followed by hand: the other header words sum to 0x3042F, which folds to
// 0x0432, and its complement is 0xFBCD. A UDP checksum of 0 means, over IPv4, that none was
// computed.
void TestCaptureWriter::ipv4UdpHeaders()
{
    const ByteVector discovery = hexBytes("7B C8 7D");
    const QByteArray packet = ipv4UdpPacket(endpoint({127, 0, 0, 1}, 40000), endpoint({255, 255, 255, 255}, 33334),
                                            discovery, discovery.size());
    // Version 4 with five words, total length 31, no fragments, TTL 64, UDP,
    // the checksum, the two addresses; ports 40000 and 33334, length 11,
    // checksum 0; the message.
    QCOMPARE(toHex(packet), toHex(hex("45 00 00 1F 00 00 00 00 40 11 FB CD 7F 00 00 01 FF FF FF FF"
                                      " 9C 40 82 36 00 0B 00 00 7B C8 7D")));
}

void TestCaptureWriter::headerChecksum_data()
{
    QTest::addColumn<Octets>("source");
    QTest::addColumn<Octets>("destination");
    QTest::addColumn<int>("payloadLength");

    QTest::newRow("to the broadcast address") << Octets{127, 0, 0, 1} << Octets{255, 255, 255, 255} << 3;
    QTest::newRow("from an unknown source") << Octets{0, 0, 0, 0} << Octets{255, 255, 255, 255} << 7;
    QTest::newRow("an answer") << Octets{10, 0, 1, 11} << Octets{10, 0, 1, 1} << 17;
    QTest::newRow("every address bit set, longest datagram")
        << Octets{255, 255, 255, 255} << Octets{255, 255, 255, 255} << int(LONGEST_UDP_PAYLOAD);
    // 0xFFDF plus 28 bytes of headers is 0xFFFB, still within the 16-bit total length. With the
    // other fields as in ipv4UdpHeaders the words sum to 0x58306, which folds to 0x830B, so the
    // checksum is 0x7CF4.
    QTest::newRow("carries out of every word") << Octets{0xFF, 0xFE, 0xFF, 0xFE} << Octets{0xFE, 0xFF, 0xFE, 0xFF}
                                               << 0xFFDF;
}

void TestCaptureWriter::headerChecksum()
{
    QFETCH(Octets, source);
    QFETCH(Octets, destination);
    QFETCH(int, payloadLength);
    // No payload is passed, only its length: the packet holds just the headers, yet its length
    // fields must speak of the full datagram. Cut datagrams depend on this.
    const QByteArray packet = ipv4UdpPacket(endpoint(source, 1), endpoint(destination, 2), {}, std::size_t(payloadLength));
    QCOMPARE(packet.size(), qsizetype(IPV4_UDP_HEADERS_SIZE));
    QVERIFY2(headerSumsToAllOnes(packet.left(qsizetype(IPV4_HEADER_SIZE))), toHex(packet).constData());
    QCOMPARE(readBig16(packet, 2), std::uint16_t(IPV4_UDP_HEADERS_SIZE + std::size_t(payloadLength)));
}

void TestCaptureWriter::knownChecksum()
{
    // The worked example of an IPv4 header whose checksum is 0xB861.
    const ByteVector header = hexBytes("45 00 00 73 00 00 40 00 40 11 00 00 C0 A8 00 01 C0 A8 00 C7");
    // The checksum field is zero in the input, as it must be while summing: the words give
    // 0x2479C, folded 0x479E, and the complement is 0xB861.
    QCOMPARE(ipv4HeaderChecksum(std::span<const std::uint8_t, IPV4_HEADER_SIZE>(header.data(), IPV4_HEADER_SIZE)),
             std::uint16_t(0xB861));
}

void TestCaptureWriter::captureFile()
{
    const QString path = m_dir.filePath(QStringLiteral("conversation.pcapng"));
    auto file = std::make_unique<QFile>(path);
    QVERIFY(file->open(QIODevice::WriteOnly));
    CaptureWriter writer(std::move(file), "pellar-ctl 0.1.0");
    const ByteVector discovery = hexBytes("7B C8 7D");
    const ByteVector answer = hexBytes("7B C8 7D 55 4E 49 54 00");
    // The 0 after the bytes is the original length, and here it means the datagram was given
    // whole: the block expected below has 28 + 3 = 31.
    QVERIFY(writer.write({CaptureDirection::Sent, endpoint({10, 0, 1, 1}, 40000), endpoint({255, 255, 255, 255}, 33334),
                          discovery, 0, 1'700'000'000s}));
    QVERIFY(writer.write({CaptureDirection::Received, endpoint({10, 0, 1, 11}, 33334), endpoint({10, 0, 1, 1}, 33333),
                          answer, 0, 1'700'000'000s + 5ms}));
    QVERIFY(!writer.failed());

    const QList<Block> blocks = blocksOf(fileBytes(path));
    // The section header and the interface description come first, then one block per datagram in
    // the order written.
    QCOMPARE(blocks.size(), 4);
    QCOMPARE(toHex(blocks[0].bytes), toHex(sectionHeaderBlock("pellar-ctl 0.1.0")));
    // The snap length is the headers plus the 8192 payload bytes the writer keeps, 8220 in all.
    QCOMPARE(toHex(blocks[1].bytes), toHex(interfaceDescriptionBlock(std::uint32_t(IPV4_UDP_HEADERS_SIZE + 8192))));
    QCOMPARE(toHex(blocks[2].bytes),
             toHex(enhancedPacketBlock(ipv4UdpPacket(endpoint({10, 0, 1, 1}, 40000),
                                                     endpoint({255, 255, 255, 255}, 33334), discovery, 3),
                                       31, 1'700'000'000s, CaptureDirection::Sent)));
    QCOMPARE(toHex(blocks[3].bytes),
             toHex(enhancedPacketBlock(ipv4UdpPacket(endpoint({10, 0, 1, 11}, 33334), endpoint({10, 0, 1, 1}, 33333),
                                                     answer, 8),
                                       36, 1'700'000'000s + 5ms, CaptureDirection::Received)));
}

void TestCaptureWriter::cutDatagram_data()
{
    QTest::addColumn<int>("bytesGiven");
    QTest::addColumn<int>("originalLength");
    QTest::addColumn<int>("capturedPayload");
    QTest::addColumn<int>("wirePayload");

    QTest::newRow("whole") << 17 << 0 << 17 << 17;
    QTest::newRow("exactly the limit, whole") << 8192 << 8192 << 8192 << 8192;
    // With no original length given, the 9000 bytes handed over count as the wire length, even
    // though only 8192 are stored.
    QTest::newRow("given whole, cut to the limit") << 9000 << 0 << 8192 << 9000;
    QTest::newRow("read cut, the kernel's length beside it") << 8192 << 9000 << 8192 << 9000;
    // The IPv4 total length has 16 bits, so 70000 can't be written there and would wrap if it were
    // merely cast.
    QTest::newRow("a length no IPv4 datagram has is held at the largest")
        << 8192 << 70000 << 8192 << int(LONGEST_UDP_PAYLOAD);
}

void TestCaptureWriter::cutDatagram()
{
    QFETCH(int, bytesGiven);
    QFETCH(int, originalLength);
    QFETCH(int, capturedPayload);
    QFETCH(int, wirePayload);

    const QString path = m_dir.filePath(QStringLiteral("cut.pcapng"));
    auto file = std::make_unique<QFile>(path);
    // Each row writes to the same path, so the blocks of the row before must go.
    QVERIFY(file->open(QIODevice::WriteOnly | QIODevice::Truncate));
    CaptureWriter writer(std::move(file), "test");
    ByteVector bytes(std::size_t(bytesGiven), 0x41);
    QVERIFY(writer.write({CaptureDirection::Received, endpoint({10, 0, 1, 11}, 33334), endpoint({10, 0, 1, 1}, 33333),
                          bytes, std::size_t(originalLength), 0s}));

    const QList<Block> blocks = blocksOf(fileBytes(path));
    QCOMPARE(blocks.size(), 3);
    const QByteArray &packetBlock = blocks[2].bytes;
    QCOMPARE(blocks[2].type, 6u);
    const int headers = int(IPV4_UDP_HEADERS_SIZE);
    // Within a packet block the captured length is at 20, the original length at 24 and the packet
    // itself at 28. For the 9000-byte rows the two lengths are 8220 and 9028.
    QCOMPARE(readLittle32(packetBlock, 20), std::uint32_t(headers + capturedPayload));
    QCOMPARE(readLittle32(packetBlock, 24), std::uint32_t(headers + wirePayload));
    const QByteArray packet = packetBlock.mid(28, headers + capturedPayload);
    // The headers inside the packet tell the wire length too, not the number of bytes kept, and
    // their checksum must be made over that value.
    QCOMPARE(readBig16(packet, 2), std::uint16_t(headers + wirePayload));  // IPv4 total length
    QCOMPARE(readBig16(packet, 24), std::uint16_t(8 + wirePayload));       // UDP length
    QVERIFY(headerSumsToAllOnes(packet.left(qsizetype(IPV4_HEADER_SIZE))));
    QCOMPARE(packet.mid(headers), QByteArray(capturedPayload, 'A'));
}

void TestCaptureWriter::everyBlockReachesTheFileWhenWritten()
{
    // Buffered on purpose: the writer must push each block out itself.
    const QString path = m_dir.filePath(QStringLiteral("flushed.pcapng"));
    auto file = std::make_unique<QFile>(path);
    QVERIFY(file->open(QIODevice::WriteOnly | QIODevice::Truncate));
    CaptureWriter writer(std::move(file), "test");
    // Both leading blocks must be in the file once the constructor returns, before any datagram.
    QCOMPARE(blocksOf(fileBytes(path)).size(), 2);
    const ByteVector small = hexBytes("7B 01 7D 01");
    const ByteVector large(9000, 0x7B);
    for (int index = 1; index <= 6; ++index) {
        // Small and large blocks take turns, since a small one would fit in QFile's buffer and
        // stay there unless it is flushed.
        QVERIFY(writer.write({CaptureDirection::Received, endpoint({10, 0, 1, 11}, 33334),
                              endpoint({10, 0, 1, 1}, 33333), index % 2 ? small : large, 0, 0s}));
        QCOMPARE(blocksOf(fileBytes(path)).size(), 2 + index);
    }
}

void TestCaptureWriter::failedWriteEndsTheCapture()
{
    const qint64 head = sectionHeaderBlock("test").size() + interfaceDescriptionBlock(8220).size();
    const ByteVector answer = hexBytes("7B 01 7D 01");
    const qint64 oneBlock = enhancedPacketBlock(ipv4UdpPacket({}, {}, answer, answer.size()), 32, 0s,
                                                CaptureDirection::Received)
                                .size();
    const QString path = m_dir.filePath(QStringLiteral("full.pcapng"));
    // Room for the two leading blocks, one packet block and half of another: 72 + 76 + 38 bytes.
    // The half matters, because a writer that sent a block in pieces would get the first ones
    // through and leave a torn end.
    auto file = std::make_unique<FileWithRoom>(path, head + oneBlock + oneBlock / 2);
    // Kept because the unique_ptr is about to be moved away. It is valid only as long as the
    // writer holds on to the file, which must include the time after a failure.
    FileWithRoom *watched = file.get();
    QVERIFY(file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered));
    CaptureWriter writer(std::move(file), "test");
    const CapturedDatagram datagram{CaptureDirection::Received, {}, {}, answer, 0, 0s};

    QVERIFY(writer.write(datagram));
    QVERIFY(!writer.failed());
    QVERIFY(!writer.write(datagram));
    QVERIFY(writer.failed());
    QCOMPARE(writer.errorString(), QStringLiteral("No space left on device"));
    const int callsAtFailure = watched->writeCalls();
    QVERIFY(!writer.write(datagram));
    // A retry would be refused for lack of room anyway, so a false result alone proves little. The
    // unchanged call count shows that the writer no longer touches the file after its first
    // failure.
    QCOMPARE(watched->writeCalls(), callsAtFailure);

    // The two leading blocks and the first packet remain readable, with nothing of the refused
    // block behind them.
    QCOMPARE(blocksOf(fileBytes(path)).size(), 3);
}

// Runs the slots under a QCoreApplication, without a GUI. The moc file has to be included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCaptureWriter)
#include "tst_capturewriter.moc"
