// The queue between the listener and the UI thread, driven from one thread:
// order, the bounds, and bytes that stay whole while the rings wrap.

#include "core/net/DatagramQueue.h"

#include <QTest>

#include <unistd.h>

#include <fstream>
#include <memory>
#include <random>
#include <vector>

using namespace core;

namespace {

const auto ARRIVAL = std::chrono::system_clock::time_point(std::chrono::milliseconds(1'700'000'000'000));

// A datagram whose every byte tells its sequence number and position.
std::vector<std::uint8_t> patterned(std::uint32_t sequence, std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = std::uint8_t(sequence * 31 + i);
    return bytes;
}

bool appendOne(DatagramQueue &queue, std::uint32_t sequence, std::size_t size)
{
    const std::vector<std::uint8_t> bytes = patterned(sequence, size);
    const ReadDatagram read{bytes, Ipv4Address::fromNumber(sequence), std::uint16_t(sequence), sequence % 7};
    return queue.append(std::span(&read, 1), 33333, ARRIVAL) == 1;
}

bool isPatterned(const ReceivedDatagram &record, std::uint32_t sequence, std::size_t size)
{
    const std::vector<std::uint8_t> expected = patterned(sequence, size);
    return record.bytes.size() == size && std::equal(record.bytes.begin(), record.bytes.end(), expected.begin())
           && record.senderAddress == Ipv4Address::fromNumber(sequence) && record.senderPort == std::uint16_t(sequence)
           && record.arrivalInterface == sequence % 7 && record.localPort == 33333 && record.arrivalTime == ARRIVAL;
}

std::size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t totalPages = 0;
    std::size_t residentPages = 0;
    statm >> totalPages >> residentPages;
    return residentPages * std::size_t(::sysconf(_SC_PAGESIZE));
}

} // namespace

class TestDatagramQueue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // First: memory the other cases free stays resident, and the allocator
    // would hand it out again.
    void storageIsResidentOnlyWhereUsed();
    void orderAndBytesSurviveManyLaps();
    void boundsDropAndCount_data();
    void boundsDropAndCount();
    void defaultBoundsHold_data();
    void defaultBoundsHold();
    void aQueueMadeSmallLapsItsOwnRing();
    void handedRecordStaysWhileMoreArrive();
    void deliveryIsAskedOncePerEmptying();
    void clearingDropsEverything();
};

void TestDatagramQueue::orderAndBytesSurviveManyLaps()
{
    // Sizes from empty to the longest, in an order that makes the byte ring
    // wrap at every kind of place; the consumer lags the producer so that the
    // ring runs nearly full.
    DatagramQueue queue;
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> size(0, DatagramQueue::LONGEST_DATAGRAM);
    std::vector<std::size_t> sizes;
    std::uint32_t taken = 0;
    std::size_t bytesInQueue = 0;
    for (std::uint32_t sequence = 0; sequence < 20000; ++sequence) {
        sizes.push_back(size(random));
        while (bytesInQueue + sizes.back() > DatagramQueue::DEFAULT_BYTE_LIMIT) {
            const auto record = queue.takeNext();
            QVERIFY(record);
            QVERIFY2(isPatterned(*record, taken, sizes[taken]), qPrintable(QString::number(taken)));
            bytesInQueue -= sizes[taken++];
        }
        QVERIFY2(appendOne(queue, sequence, sizes.back()), qPrintable(QString::number(sequence)));
        bytesInQueue += sizes.back();
    }
    while (const auto record = queue.takeNext()) {
        QVERIFY2(isPatterned(*record, taken, sizes[taken]), qPrintable(QString::number(taken)));
        ++taken;
    }
    QCOMPARE(taken, 20000u);
    QCOMPARE(queue.droppedCount(), 0u);
    QCOMPARE(queue.heldCount(), 0u);
}

void TestDatagramQueue::boundsDropAndCount_data()
{
    QTest::addColumn<int>("recordLimit");
    QTest::addColumn<int>("byteLimit");
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<QList<int>>("kept");

    const int bytes = int(DatagramQueue::DEFAULT_BYTE_LIMIT);
    const int records = int(DatagramQueue::DEFAULT_RECORD_LIMIT);
    QTest::newRow("record bound") << 3 << bytes << QList<int>{2, 2, 2, 2} << QList<int>{0, 1, 2};
    QTest::newRow("byte bound, a shorter one still fits")
        << records << 2500 << QList<int>{1000, 1000, 1000, 400, 200} << QList<int>{0, 1, 3};
    QTest::newRow("empty datagrams take a record, no bytes") << 2 << 0 << QList<int>{0, 0, 0} << QList<int>{0, 1};
}

void TestDatagramQueue::boundsDropAndCount()
{
    QFETCH(int, recordLimit);
    QFETCH(int, byteLimit);
    QFETCH(QList<int>, sizes);
    QFETCH(QList<int>, kept);
    DatagramQueue queue;
    queue.setRecordLimit(std::size_t(recordLimit));
    queue.setByteLimit(std::size_t(byteLimit));
    for (int i = 0; i < sizes.size(); ++i)
        appendOne(queue, std::uint32_t(i), std::size_t(sizes[i]));
    QCOMPARE(queue.droppedCount(), std::size_t(sizes.size() - kept.size()));
    QCOMPARE(queue.heldCount(), std::size_t(kept.size()));
    for (const int index : kept) {
        const auto record = queue.takeNext();
        QVERIFY(record);
        QVERIFY(isPatterned(*record, std::uint32_t(index), std::size_t(sizes[index])));
    }
    QVERIFY(!queue.takeNext());
}

void TestDatagramQueue::defaultBoundsHold_data()
{
    QTest::addColumn<bool>("raiseLimits"); // asks for limits above the defaults
    QTest::addColumn<int>("size");         // of each datagram that fits
    QTest::addColumn<int>("fitting");
    QTest::addColumn<int>("lastSize"); // of one more, which must be dropped

    // The bounds the program promises, as numbers: a changed constant must
    // show here too.
    constexpr int RECORDS = 65536;
    constexpr int LONGEST = 8192;
    constexpr int LONGEST_FITTING = 16 * 1024 * 1024 / LONGEST;
    // The longest answer; the one past the bound is empty, so that only the
    // record bound can refuse it.
    constexpr int ANSWER_SIZE = 17;
    for (const bool raise : {false, true}) {
        const char *limits = raise ? "a limit above the default" : "the default";
        QTest::addRow("record bound, %s", limits) << raise << ANSWER_SIZE << RECORDS << 0;
        // One byte past the bound, which a limit a few bytes above it would
        // let in.
        QTest::addRow("byte bound, %s", limits) << raise << LONGEST << LONGEST_FITTING << 1;
    }
}

void TestDatagramQueue::defaultBoundsHold()
{
    QFETCH(bool, raiseLimits);
    QFETCH(int, size);
    QFETCH(int, fitting);
    QFETCH(int, lastSize);
    DatagramQueue queue;
    if (raiseLimits) {
        queue.setRecordLimit(DatagramQueue::DEFAULT_RECORD_LIMIT + 10);
        queue.setByteLimit(DatagramQueue::DEFAULT_BYTE_LIMIT + 10);
    }
    for (int i = 0; i < fitting; ++i)
        QVERIFY2(appendOne(queue, std::uint32_t(i), std::size_t(size)), qPrintable(QString::number(i)));
    QVERIFY(!appendOne(queue, std::uint32_t(fitting), std::size_t(lastSize)));
    QCOMPARE(queue.droppedCount(), 1u);
    QCOMPARE(queue.heldCount(), std::size_t(fitting));
    for (int i = 0; i < fitting; ++i) {
        const auto record = queue.takeNext();
        QVERIFY(record);
        QVERIFY2(isPatterned(*record, std::uint32_t(i), std::size_t(size)), qPrintable(QString::number(i)));
    }
    QVERIFY(!queue.takeNext());
}

void TestDatagramQueue::aQueueMadeSmallLapsItsOwnRing()
{
    constexpr std::size_t longest = DatagramQueue::LONGEST_DATAGRAM;
    constexpr std::size_t held = 3;
    DatagramQueue queue(held * longest);
    // Its bound cannot be raised past what it was made for.
    queue.setByteLimit(DatagramQueue::DEFAULT_BYTE_LIMIT);
    constexpr std::uint32_t rounds = 50;
    std::uint32_t sequence = 0;
    for (std::uint32_t round = 0; round < rounds; ++round) {
        // Sizes that do not divide the ring, so that it wraps at new places.
        const std::size_t size = longest - round * 7;
        const std::uint32_t first = sequence;
        for (std::size_t i = 0; i < held; ++i)
            QVERIFY(appendOne(queue, sequence++, size));
        QVERIFY(!appendOne(queue, sequence++, longest));
        for (std::uint32_t expected = first; expected < first + held; ++expected) {
            const auto record = queue.takeNext();
            QVERIFY(record);
            QVERIFY2(isPatterned(*record, expected, size), qPrintable(QString::number(expected)));
        }
    }
    QCOMPARE(queue.droppedCount(), std::size_t(rounds));
    QVERIFY(DatagramQueue::storageBytes(held * longest) < DatagramQueue::storageBytes() / 4);
}

void TestDatagramQueue::handedRecordStaysWhileMoreArrive()
{
    // The record handed over last is still being read when the listener
    // appends; its bytes must not be reused until the next take.
    DatagramQueue queue;
    const std::size_t longest = DatagramQueue::LONGEST_DATAGRAM;
    const std::uint32_t fill = std::uint32_t(DatagramQueue::DEFAULT_BYTE_LIMIT / longest);
    for (std::uint32_t sequence = 0; sequence < fill; ++sequence)
        QVERIFY(appendOne(queue, sequence, longest));
    const auto first = queue.takeNext();
    QVERIFY(first);
    // The bound now allows one more; the ring has to place it without
    // touching the record just handed over.
    QVERIFY(appendOne(queue, fill, longest));
    QVERIFY(!appendOne(queue, fill + 1, longest));
    QVERIFY(isPatterned(*first, 0, longest));
}

void TestDatagramQueue::deliveryIsAskedOncePerEmptying()
{
    DatagramQueue queue;
    QVERIFY(queue.askDelivery());
    appendOne(queue, 1, 3);
    QVERIFY(!queue.askDelivery());
    QVERIFY(queue.takeNext());
    QVERIFY(!queue.askDelivery());
    QVERIFY(!queue.takeNext());
    QVERIFY(queue.askDelivery());
}

void TestDatagramQueue::clearingDropsEverything()
{
    DatagramQueue queue;
    for (std::uint32_t sequence = 0; sequence < 10; ++sequence)
        appendOne(queue, sequence, 100);
    QVERIFY(queue.takeNext());
    queue.clear();
    QCOMPARE(queue.heldCount(), 0u);
    QCOMPARE(queue.heldBytes(), 0u);
    QVERIFY(!queue.takeNext());
    QVERIFY(appendOne(queue, 42, 5));
    const auto record = queue.takeNext();
    QVERIFY(record);
    QVERIFY(isPatterned(*record, 42, 5));
}

void TestDatagramQueue::storageIsResidentOnlyWhereUsed()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    QSKIP("the sanitizers write shadow memory for every allocation");
#endif
    // Every program makes a queue at its start; a record type that is
    // initialised on construction would make all its storage resident then.
    const std::size_t before = residentBytes();
    const auto queue = std::make_unique<DatagramQueue>();
    QVERIFY(appendOne(*queue, 1, 17));
    const std::size_t grown = residentBytes() - before;
    QVERIFY2(grown < DatagramQueue::storageBytes() / 16, qPrintable(QString::number(grown)));
}

QTEST_GUILESS_MAIN(TestDatagramQueue)
#include "tst_datagramqueue.moc"
