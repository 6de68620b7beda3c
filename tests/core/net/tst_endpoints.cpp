/*
 * Runs the listening and the sending endpoint over loopback sockets, and the listener also over
 * substitute sources that fail, read slowly or follow a script. In a receiving test a peer or a
 * scripted source supplies datagrams, the listener's thread queues them and asks for delivery, and
 * the test thread takes the records through a watch that stands in for the UI thread's event loop.
 * Many tests mark the second byte of each datagram with its number, so that order and losses can
 * be read from what arrives. The tests bind the same fixed ports one after another, so each has to
 * give up its sockets before the next begins. Several expected results hold only in a network that
 * has nothing but loopback.
 */
#include "TestBytes.h"
#include "UdpPeer.h"
#include "core/message/UnitMessage.h"
#include "core/net/LinkError.h"
#include "core/net/ListeningEndpoint.h"
#include "core/net/SendingEndpoint.h"

#include <QFile>
#include <QTest>

#include <net/if.h>
#include <netinet/in.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <queue>
#include <thread>

using namespace core;
using namespace std::chrono_literals;

namespace {

// Waits on the listener's delivery requests instead of an event loop.
class DeliveryWatch
{
public:
    // Make the watch before the endpoint is activated, so that the request is in place when the
    // listener starts. The callback captures `this`, so the watch has to stay where it is until
    // the listener has stopped.
    explicit DeliveryWatch(ListeningEndpoint &endpoint)
        : m_endpoint(endpoint)
    {
        endpoint.setDeliveryRequest([this] {
            const std::lock_guard lock(m_lock);
            ++m_requests;
            // Stored in the same locked step as the counter, so entry n always belongs to request
            // n + 1 and a reader never sees one without the other.
            m_heldAtRequests.push_back(m_endpoint.heldCount());
            m_changed.notify_all();
        });
    }
    // The listener calls the request until it has stopped; the watch is made
    // after the endpoint and so goes first.
    ~DeliveryWatch() { m_endpoint.setActive(false); }

    // Tries the queue first and sleeps only when it is empty, because one request can stand for
    // many records: after a burst of 200 a single request is followed by 200 takes. Returns
    // nullopt if nothing came in time.
    std::optional<ReceivedDatagram> next(std::chrono::milliseconds timeout = 3000ms)
    {
        // Fixed once for the whole call, so that a wake-up which finds no record does not start
        // the waiting time afresh.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (auto record = m_endpoint.takeNext())
                return record;
            std::unique_lock lock(m_lock);
            const int seen = m_requests;
            // Comparing with the count seen before the wait filters out spurious wake-ups. The
            // last take after a time-out also finds a record whose request was already counted in
            // `seen`.
            if (!m_changed.wait_until(lock, deadline, [&] { return m_requests != seen; }))
                return m_endpoint.takeNext();
        }
    }

    // How many records the endpoint held at each delivery request so far.
    std::vector<std::size_t> heldAtRequests(std::chrono::milliseconds wait = 0ms)
    {
        // Waits for the first request at most, not for later ones, and returns a copy because the
        // listener may append to the list meanwhile. With the default wait of 0 ms it reports what
        // is there now.
        std::unique_lock lock(m_lock);
        m_changed.wait_for(lock, wait, [&] { return m_requests > 0; });
        return m_heldAtRequests;
    }

private:
    ListeningEndpoint &m_endpoint;
    std::mutex m_lock;
    std::condition_variable m_changed;
    // Guarded by m_lock, as is the list below; the callback writes both on the listener's side
    // while the test thread reads them.
    int m_requests = 0;
    std::vector<std::size_t> m_heldAtRequests;
};

// A source that fails its waits and reads before it lets real datagrams by.
class FlakySource final : public DatagramSource
{
public:
    explicit FlakySource(std::unique_ptr<DatagramSource> real)
        : m_real(std::move(real))
    {
    }
    Wait wait(std::chrono::milliseconds limit) override
    {
        // The first three waits fail without touching the real source, so datagrams that arrive
        // meanwhile stay in the socket and none is lost.
        if (m_failedWaits < 3) {
            ++m_failedWaits;
            return Wait::Failed;
        }
        return m_real->wait(limit);
    }
    // Passed on even while waits still fail, so that a stop can reach the real source at any time.
    void wake() override { m_real->wake(); }
    long read(std::span<ReceiveSlot> slots) override
    {
        // Two failed reads follow the three failed waits, which makes the five errors that
        // listenerSurvivesFailures expects. The real socket is not read here, so the next wait
        // finds the same datagrams ready.
        if (m_failedReads < 2) {
            ++m_failedReads;
            return -1;
        }
        return m_real->read(slots);
    }
    std::uint16_t port() const override { return m_real->port(); }

private:
    std::unique_ptr<DatagramSource> m_real;
    int m_failedWaits = 0;
    int m_failedReads = 0;
};

// Reads the real socket, but slowly: the system's queue fills meanwhile.
class SlowSource final : public DatagramSource
{
public:
    explicit SlowSource(std::unique_ptr<DatagramSource> real)
        : m_real(std::move(real))
    {
    }
    Wait wait(std::chrono::milliseconds limit) override { return m_real->wait(limit); }
    void wake() override { m_real->wake(); }
    long read(std::span<ReceiveSlot> slots) override
    {
        // One millisecond and one slot for each read caps the listener at about 1000 datagrams a
        // second, however large the batch it offers. `first(1)` needs at least one slot.
        std::this_thread::sleep_for(1ms);
        return m_real->read(slots.first(1));
    }
    std::uint16_t port() const override { return m_real->port(); }
    // Has to be forwarded: the test compares this number with the system's own table.
    std::optional<std::uint64_t> systemDrops() const override { return m_real->systemDrops(); }

private:
    std::unique_ptr<DatagramSource> m_real;
};

// The drops the system shows for the UDP socket bound to `port` in this
// network namespace (the last column of /proc/net/udp).
std::optional<std::uint64_t> kernelDrops(std::uint16_t port)
{
    QFile table(QStringLiteral("/proc/net/udp"));
    if (!table.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The table writes the port as four upper-case hexadecimal digits after a colon, so port 4000
    // is looked up as ":0FA0".
    const QString local = QStringLiteral(":%1").arg(port, 4, 16, QLatin1Char('0')).toUpper();
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        // A socket's line has 13 fields, the local address second and the drops last. The size
        // check also keeps fields[1] from being read on the empty piece after the final line
        // break; the header line passes it but does not end in a port.
        if (fields.size() > 12 && fields[1].endsWith(local.toLatin1()))
            return fields.last().toULongLong();
    }
    return std::nullopt;
}

// Hands out `count` datagrams {"{", n} as fast as they are read, then nothing;
// with count 0 it never runs dry. `readTime` is what reading each takes.
class ScriptedSource final : public DatagramSource
{
public:
    ScriptedSource(std::size_t count, std::chrono::microseconds readTime)
        : m_count(count)
        , m_readTime(readTime)
    {
    }
    // Ready wins over a wake-up: with count 0 this never returns Woken, so the listener has to
    // notice a stop without its help. The hand-out counter is read without the lock, which relies
    // on wait and read being called from one thread.
    Wait wait(std::chrono::milliseconds limit) override
    {
        if (more())
            return Wait::Ready;
        std::unique_lock lock(m_lock);
        return m_wakeUp.wait_for(lock, limit, [&] { return m_woken; }) ? Wait::Woken : Wait::TimedOut;
    }
    void wake() override
    {
        const std::lock_guard lock(m_lock);
        // Set under the lock and kept, so a wake that comes before the wait is not lost. It is
        // never reset: once dry and woken, the source answers each later wait with Woken at once,
        // so it serves one activation only.
        m_woken = true;
        m_wakeUp.notify_all();
    }
    // Fills as many slots as there are datagrams left and returns that number, 0 when dry. With
    // 200 datagrams and 64 slots, for example, the reads give 64, 64, 64 and 8.
    long read(std::span<ReceiveSlot> slots) override
    {
        long read = 0;
        for (ReceiveSlot &slot : slots) {
            if (!more())
                break;
            std::this_thread::sleep_for(m_readTime);
            slot.buffer[0] = OPEN_BRACE;
            // Only the low byte of the number is kept, so datagram 256 carries 0 again.
            slot.buffer[1] = std::uint8_t(m_handedOut++);
            slot.length = 2;
            slot.sender = {htonl(INADDR_LOOPBACK), 4000};
            ++read;
        }
        return read;
    }
    std::uint16_t port() const override { return LISTEN_PORT; }

private:
    bool more() const { return m_count == 0 || m_handedOut < m_count; }

    const std::size_t m_count;
    const std::chrono::microseconds m_readTime;
    std::size_t m_handedOut = 0;
    std::mutex m_lock;
    std::condition_variable m_wakeUp;
    bool m_woken = false;
};

// Another thread sends to the listening port as fast as it can while it lives.
class Flood
{
public:
    Flood()
        : m_sender([this] {
            // A refused send ends the flood; the test then misses datagrams.
            try {
                // Made inside the try block and on the sending thread: an exception that left the
                // thread function would end the whole program.
                const UdpPeer peer;
                for (std::uint8_t i = 0; m_sending; ++i)
                    peer.sendTo("127.0.0.1", LISTEN_PORT, {OPEN_BRACE, i});
            } catch (const std::exception &) {
            }
        })
    {
    }
    ~Flood()
    {
        // The flag has to fall before the join, or the loop would go on and the join would never
        // return.
        m_sending = false;
        m_sender.join();
    }

private:
    // Declared before the thread, because members are initialised in this order and the thread
    // reads the flag as soon as it starts.
    std::atomic<bool> m_sending{true};
    std::thread m_sender;
};

} // namespace

// Qt Test runs the slots in the order of their declaration, and a slot with a `_data` partner once
// for each row. Endpoints, watches and peers are locals of each slot, so sockets and threads end
// with it, even when a check fails and returns early.
class TestEndpoints : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deliveredWithSenderFields_data();
    void deliveredWithSenderFields();
    void datagramSizes_data();
    void datagramSizes();
    void arrivalOrderIsKept();
    void secondBindFails();
    void activatingTwiceKeepsSocketAndThread();
    void stopDropsWhatIsQueued();
    void queueLimitDropsAndCounts_data();
    void queueLimitDropsAndCounts();
    void recordsCountUntilHandedOut();
    void stopWhileDatagramsArrive();
    void listenerSurvivesFailures();
    void burstIsHandedOverWhenItEnds();
    void endlessFloodIsStillHandedOver();
    void socketDropsAreTheSystemsCount();
    void sendsExactBytesToDestination_data();
    void sendsExactBytesToDestination();
    void socketLifecycle();
    void sendFailures_data();
    void sendFailures();
};

void TestEndpoints::deliveredWithSenderFields_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("sender");

    QTest::newRow("to 127.0.0.1") << QStringLiteral("127.0.0.1") << QStringLiteral("127.0.0.7");
    QTest::newRow("to the broadcast address") << QStringLiteral("255.255.255.255") << QStringLiteral("127.0.0.1");
    QTest::newRow("to another local address") << QStringLiteral("127.0.0.9") << QStringLiteral("127.0.0.10");
}

void TestEndpoints::deliveredWithSenderFields()
{
    QFETCH(QString, destination);
    QFETCH(QString, sender);
    ListeningEndpoint endpoint(LISTEN_PORT);
    DeliveryWatch watch(endpoint);
    endpoint.setActive(true);
    QCOMPARE(endpoint.port(), LISTEN_PORT);

    const UdpPeer peer(sender.toStdString(), 4000);
    // Taken from the system clock, as the arrival time is, so that the two can be compared.
    // Together with the reading after the take it encloses the arrival.
    const auto sentAfter = std::chrono::system_clock::now();
    peer.sendTo(destination.toStdString(), LISTEN_PORT, hexBytes("7B C8 7D 55"));
    const auto record = watch.next();
    QVERIFY(record);
    QCOMPARE(toHex(record->bytes), QByteArray("7B C8 7D 55"));
    QCOMPARE(QString::fromStdString(record->senderAddress.text()), sender);
    QCOMPARE(record->senderPort, 4000);
    QCOMPARE(record->localPort, LISTEN_PORT);
    QVERIFY(record->arrivalTime >= sentAfter);
    QVERIFY(record->arrivalTime <= std::chrono::system_clock::now());
    // The private network has one interface, loopback.
    QCOMPARE(record->arrivalInterface, ::if_nametoindex("lo"));
}

void TestEndpoints::datagramSizes_data()
{
    QTest::addColumn<int>("sent");
    QTest::addColumn<int>("delivered");

    // An empty datagram is still a record: the test asks for a record first and only then for its
    // length of 0.
    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("one byte") << 1 << 1;
    QTest::newRow("8192 bytes, whole") << 8192 << 8192;
    QTest::newRow("9000 bytes, cut to the buffer") << 9000 << 8192;
}

void TestEndpoints::datagramSizes()
{
    QFETCH(int, sent);
    ListeningEndpoint endpoint(LISTEN_PORT);
    DeliveryWatch watch(endpoint);
    endpoint.setActive(true);
    ByteVector bytes(static_cast<std::size_t>(sent));
    // The value is cut to a byte, so bytes[37] is 259 - 256 = 3. As 7 is odd, the pattern repeats
    // only after 256 bytes, and a shifted copy would differ.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t(i * 7);
    UdpPeer().sendTo("127.0.0.1", LISTEN_PORT, bytes);
    const auto record = watch.next();
    QVERIFY(record);
    QTEST(int(record->bytes.size()), "delivered");
    // Compares as many bytes as were delivered; for the 9000-byte row these are the first 8192 of
    // those sent.
    QVERIFY(std::equal(record->bytes.begin(), record->bytes.end(), bytes.begin()));
}

void TestEndpoints::arrivalOrderIsKept()
{
    ListeningEndpoint endpoint(LISTEN_PORT);
    DeliveryWatch watch(endpoint);
    endpoint.setActive(true);
    const UdpPeer peer;
    // Nobody takes records meanwhile, as when the UI thread is busy.
    for (std::uint8_t i = 0; i < 50; ++i)
        peer.sendTo("127.0.0.1", LISTEN_PORT, {OPEN_BRACE, i});
    for (std::uint8_t i = 0; i < 50; ++i) {
        const auto record = watch.next();
        QVERIFY(record);
        QCOMPARE(record->bytes[1], i);
    }
}

void TestEndpoints::secondBindFails()
{
    ListeningEndpoint first(LISTEN_PORT);
    first.setActive(true);
    ListeningEndpoint second(LISTEN_PORT);
    try {
        second.setActive(true);
        QFAIL("the second bind succeeded");
    } catch (const LinkError &error) {
        QCOMPARE(QString::fromUtf8(error.what()),
                 QStringLiteral("Socket konnte nicht gebunden werden. Adresse und Port werden bereits benutzt."));
    }
    // A failed activation must leave the second endpoint inactive and the first one undisturbed.
    QVERIFY(!second.isActive());
    QVERIFY(first.isActive());
}

void TestEndpoints::activatingTwiceKeepsSocketAndThread()
{
    int opened = 0;
    // The factory runs for each socket the endpoint opens, so its counter shows whether the second
    // activation opened another. The datagram sent afterwards shows that the listener still serves
    // the first.
    ListeningEndpoint endpoint(LISTEN_PORT, [&](std::uint16_t port) {
        ++opened;
        return openBoundSource(port);
    });
    DeliveryWatch watch(endpoint);
    endpoint.setActive(true);
    endpoint.setActive(true);
    QCOMPARE(opened, 1);
    UdpPeer().sendTo("127.0.0.1", LISTEN_PORT, {OPEN_BRACE});
    QVERIFY(watch.next());
}

void TestEndpoints::stopDropsWhatIsQueued()
{
    ListeningEndpoint endpoint(LISTEN_PORT);
    DeliveryWatch watch(endpoint);
    endpoint.setActive(true);
    const UdpPeer peer;
    peer.sendTo("127.0.0.1", LISTEN_PORT, {OPEN_BRACE, 1});
    peer.sendTo("127.0.0.1", LISTEN_PORT, {OPEN_BRACE, 2});
    QVERIFY(watch.next()); // both are read by now or soon; wait for the first
    const auto started = std::chrono::steady_clock::now();
    endpoint.setActive(false);
    // The stop wakes the listener instead of waiting out its time-out.
    QVERIFY(std::chrono::steady_clock::now() - started < LISTEN_WAIT);
    QVERIFY(!endpoint.isActive());
    QVERIFY(!endpoint.takeNext());
    // The port is free again.
    ListeningEndpoint again(LISTEN_PORT);
    // Throws a LinkError, and so fails the test, if the stopped endpoint still held the port.
    again.setActive(true);
}

void TestEndpoints::queueLimitDropsAndCounts_data()
{
    QTest::addColumn<int>("recordLimit");
    QTest::addColumn<int>("byteLimit");
    QTest::addColumn<QList<int>>("sizes"); // sent while nobody takes records
    QTest::addColumn<QList<int>>("kept");  // which of them are delivered

    const int noByteLimit = int(DatagramQueue::DEFAULT_BYTE_LIMIT);
    QTest::newRow("3 records") << 3 << noByteLimit << QList<int>{2, 2, 2, 2, 2} << QList<int>{0, 1, 2};
    // Three times 1000 bytes reach the limit exactly and are kept, so the bound itself is allowed.
    QTest::newRow("3000 bytes") << int(DatagramQueue::DEFAULT_RECORD_LIMIT) << 3000
                                << QList<int>{1000, 1000, 1000, 1000, 1000} << QList<int>{0, 1, 2};
    // The first two take 2000 bytes. The third would make 3000 and is dropped, 400 brings the
    // total to 2400 and fits, and 200 would make 2600 and is dropped.
    QTest::newRow("2500 bytes: a shorter one still fits")
        << int(DatagramQueue::DEFAULT_RECORD_LIMIT) << 2500 << QList<int>{1000, 1000, 1000, 400, 200}
        << QList<int>{0, 1, 3};
}

void TestEndpoints::queueLimitDropsAndCounts()
{
    QFETCH(int, recordLimit);
    QFETCH(int, byteLimit);
    QFETCH(QList<int>, sizes);
    QFETCH(QList<int>, kept);
    ListeningEndpoint endpoint(LISTEN_PORT);
    DeliveryWatch watch(endpoint);
    endpoint.setQueueLimit(std::size_t(recordLimit));
    endpoint.setQueueByteLimit(std::size_t(byteLimit));
    endpoint.setActive(true);
    const UdpPeer peer;
    for (int i = 0; i < sizes.size(); ++i) {
        ByteVector bytes(std::size_t(sizes[i]), 0x41);
        // Writes the datagram's number into its second byte, so every size in the rows has to be
        // at least 2.
        bytes[1] = std::uint8_t(i);
        peer.sendTo("127.0.0.1", LISTEN_PORT, bytes);
    }
    // In each row the last datagram is dropped, so all have been read by then.
    QTRY_COMPARE(endpoint.droppedCount(), std::size_t(sizes.size() - kept.size()));
    for (const int index : kept) {
        const auto record = watch.next();
        QVERIFY(record);
        QCOMPARE(record->bytes[1], std::uint8_t(index));
    }
    QVERIFY(!endpoint.takeNext());
}

void TestEndpoints::recordsCountUntilHandedOut()
{
    ListeningEndpoint endpoint(LISTEN_PORT);
    DeliveryWatch watch(endpoint);
    endpoint.setQueueLimit(3);
    endpoint.setActive(true);
    const UdpPeer peer;
    for (std::uint8_t i = 0; i < 4; ++i)
        peer.sendTo("127.0.0.1", LISTEN_PORT, {OPEN_BRACE, i});
    // With a limit of 3, datagrams 0 to 2 are held and 3 is dropped. Waiting for that drop makes
    // sure all four were read before the first is taken.
    QTRY_COMPARE(endpoint.droppedCount(), 1u);
    // Taking one moves all three out of the shared queue at once; the two not
    // yet handed out still take room.
    const auto first = watch.next();
    QVERIFY(first);
    QCOMPARE(first->bytes[1], 0);
    // Records 1 and 2 still count, so 4 takes the one free place and 5 is dropped. That leaves 1,
    // 2 and 4 to be handed out.
    for (std::uint8_t i = 4; i < 6; ++i)
        peer.sendTo("127.0.0.1", LISTEN_PORT, {OPEN_BRACE, i});
    QTRY_COMPARE(endpoint.droppedCount(), 2u);
    for (const std::uint8_t index : {1, 2, 4}) {
        const auto record = watch.next();
        QVERIFY(record);
        QCOMPARE(record->bytes[1], index);
    }
    QVERIFY(!endpoint.takeNext());
}

void TestEndpoints::stopWhileDatagramsArrive()
{
    // Declared first and so destroyed last: datagrams keep coming through every stop and restart,
    // and while the watch and the endpoint are taken down.
    const Flood flood;
    ListeningEndpoint endpoint(LISTEN_PORT);
    DeliveryWatch watch(endpoint);
    for (int round = 0; round < 20; ++round) {
        endpoint.setActive(true);
        // One record has to arrive before the stop, so that each round stops a listener that is
        // really receiving.
        QVERIFY(watch.next());
        const auto started = std::chrono::steady_clock::now();
        endpoint.setActive(false);
        QVERIFY(std::chrono::steady_clock::now() - started < LISTEN_WAIT);
        QVERIFY(!endpoint.takeNext());
    }
}

void TestEndpoints::listenerSurvivesFailures()
{
    ListeningEndpoint endpoint(LISTEN_PORT,
                               [](std::uint16_t port) { return std::make_unique<FlakySource>(openBoundSource(port)); });
    DeliveryWatch watch(endpoint);
    endpoint.setActive(true);
    const UdpPeer peer;
    for (std::uint8_t i = 0; i < 3; ++i)
        peer.sendTo("127.0.0.1", LISTEN_PORT, {OPEN_BRACE, i});
    for (std::uint8_t i = 0; i < 3; ++i) {
        const auto record = watch.next();
        QVERIFY(record);
        QCOMPARE(record->bytes[1], i);
    }
    // Three failed waits and two failed reads. Each failure counts once, and none of the three
    // datagrams was lost to them.
    QCOMPARE(endpoint.readErrorCount(), 5u);
}

void TestEndpoints::burstIsHandedOverWhenItEnds()
{
    // Longer than one read batch, so that it is queued in several steps; the
    // UI thread is asked once, when the whole burst is there.
    static constexpr std::size_t BURST = 200;
    ListeningEndpoint endpoint(LISTEN_PORT, [](std::uint16_t) { return std::make_unique<ScriptedSource>(BURST, 0us); });
    DeliveryWatch watch(endpoint);
    endpoint.setActive(true);
    // A request made after the first batch would show here as a number below 200.
    QCOMPARE(watch.heldAtRequests(3000ms), std::vector<std::size_t>{BURST});
    for (std::size_t i = 0; i < BURST; ++i) {
        const auto record = watch.next();
        QVERIFY(record);
        QCOMPARE(record->bytes[1], std::uint8_t(i));
    }
    QVERIFY(!endpoint.takeNext());
}

void TestEndpoints::endlessFloodIsStillHandedOver()
{
    // The source never goes quiet; the UI thread must hear of it all the same.
    ListeningEndpoint endpoint(LISTEN_PORT, [](std::uint16_t) { return std::make_unique<ScriptedSource>(0, 100us); });
    DeliveryWatch watch(endpoint);
    endpoint.setActive(true);
    // One entry, although the source goes on: nothing has been taken yet, and the queue asks again
    // only after a take has found it empty. No request within three seconds would give 0.
    QCOMPARE(watch.heldAtRequests(3000ms).size(), 1u);
    const auto record = watch.next();
    QVERIFY(record);
    QCOMPARE(record->bytes[1], 0);
}

void TestEndpoints::socketDropsAreTheSystemsCount()
{
    // The smallest receive buffer the system gives, read slowly: most of a
    // fast burst is dropped before it reaches the listener.
    ListeningEndpoint endpoint(LISTEN_PORT, [](std::uint16_t port) {
        return std::make_unique<SlowSource>(openBoundSourceWithBuffer(port, 1));
    });
    DeliveryWatch watch(endpoint);
    endpoint.setActive(true);
    QCOMPARE(endpoint.socketDropCount(), std::optional<std::uint64_t>(0));
    // Enough to overrun the small buffer, yet 2000 records of two bytes stay far below the queue's
    // default limits. So the queue itself drops nothing, and the loss is the system's alone.
    constexpr std::size_t sent = 2000;
    const UdpPeer peer;
    for (std::size_t i = 0; i < sent; ++i)
        peer.sendTo("127.0.0.1", LISTEN_PORT, {OPEN_BRACE, std::uint8_t(i)});
    // Every datagram is either queued or dropped by the system once the
    // socket has been read empty.
    QTRY_COMPARE_WITH_TIMEOUT(endpoint.heldCount() + endpoint.socketDropCount().value_or(0), sent, 10000);
    // Without a single drop the comparison below would only match zero with zero.
    QVERIFY(*endpoint.socketDropCount() > 0);
    // Read while the endpoint is active, because the socket's line leaves the table when the
    // socket is closed.
    QCOMPARE(endpoint.socketDropCount(), kernelDrops(LISTEN_PORT));
    QCOMPARE(endpoint.droppedCount(), 0u);
    endpoint.setActive(false);
    QCOMPARE(endpoint.socketDropCount(), std::nullopt);
}

void TestEndpoints::sendsExactBytesToDestination_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<ByteVector>("bytes");

    QTest::newRow("discovery to the broadcast address") << QStringLiteral("255.255.255.255") << buildDiscovery();
    QTest::newRow("query to a unit") << QStringLiteral("127.0.0.1") << buildQuery(MSG_MAC);
    QTest::newRow("host name looked up") << QStringLiteral("localhost") << buildHostName("unit1");
}

void TestEndpoints::sendsExactBytesToDestination()
{
    QFETCH(QString, destination);
    QFETCH(ByteVector, bytes);
    // Bound to every local address, so that it receives the broadcast as well as the datagrams
    // sent to loopback. It has to exist before the send, or the datagram would find no receiver.
    const UdpPeer unit("0.0.0.0", UNIT_PORT);
    SendingEndpoint client;
    client.send(destination.toStdString(), UNIT_PORT, bytes);
    const auto received = unit.receive();
    QVERIFY(received);
    QCOMPARE(toHex(received->bytes), toHex(bytes));
    // The client was never activated by hand; the send opened its socket and left it open, so
    // there is a local port to compare.
    QCOMPARE(received->senderPort, *client.localPort());
}

void TestEndpoints::socketLifecycle()
{
    const UdpPeer unit("0.0.0.0", UNIT_PORT);
    SendingEndpoint client;
    QVERIFY(!client.isActive());
    client.setActive(true);
    QVERIFY(client.isActive());

    QCOMPARE(client.socketsOpened(), 1u);

    // Without a deactivation the socket and its source port stay.
    client.send("127.0.0.1", UNIT_PORT, buildQuery(MSG_DHCP));
    client.send("127.0.0.1", UNIT_PORT, buildQuery(MSG_NTP_ENABLE));
    // The two initialisers run from left to right, so `first` holds the earlier datagram.
    const auto first = unit.receive(), second = unit.receive();
    QVERIFY(first && second);
    QCOMPARE(first->senderPort, second->senderPort);
    QCOMPARE(client.socketsOpened(), 1u);

    // Deactivated, the next send opens a new socket (whose port the kernel
    // may give again, so the count tells, not the port).
    client.setActive(false);
    QVERIFY(!client.isActive());
    client.send("255.255.255.255", UNIT_PORT, buildDiscovery());
    QVERIFY(unit.receive());
    // The count goes on through a deactivation: one socket from the activation, one from this
    // send.
    QCOMPARE(client.socketsOpened(), 2u);
    QVERIFY(client.isActive());
}

// The last column tells how far the send came. A missing route or an oversized datagram is found
// with the socket already open, and it stays open; a failed lookup comes before any socket is
// opened.
void TestEndpoints::sendFailures_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("socketHeld");

    QTest::newRow("no route") << QStringLiteral("203.0.113.9") << 3
                              << QStringLiteral("Socket-Fehler # 10065\r\nKeine Route zum Host.") << true;
    // UDP over IPv4 carries at most 65535 - 20 - 8 = 65507 bytes, so 70000 can never be sent.
    QTest::newRow("too long") << QStringLiteral("127.0.0.1") << 70000 << QStringLiteral("Package-Größe zu hoch")
                              << true;
    // The private network has no name server, so the resolver can only say
    // "try again": its number, and an empty second line.
    QTest::newRow("failed lookup: no socket opened")
        << QStringLiteral("no-such-unit.invalid") << 3 << QStringLiteral("Socket-Fehler # 11002\r\n") << false;
}

void TestEndpoints::sendFailures()
{
    QFETCH(QString, destination);
    QFETCH(int, size);
    SendingEndpoint client;
    try {
        client.send(destination.toStdString(), UNIT_PORT, ByteVector(std::size_t(size), OPEN_BRACE));
        QFAIL("the send succeeded");
    } catch (const LinkError &error) {
        QTEST(QString::fromUtf8(error.what()), "text");
    }
    // The client starts without a socket, so what is held now comes from the failed send alone.
    QTEST(client.isActive(), "socketHeld");
}

// An application object without a GUI is enough, since the watch waits on a condition variable and
// not on events.
QTEST_GUILESS_MAIN(TestEndpoints)
#include "tst_endpoints.moc"
