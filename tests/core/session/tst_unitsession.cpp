// The conversation with the units without any window: what a discovery, a
// reading and a writing put on the wire, and where each received datagram
// goes. Real sockets in the private network, with a listener where the units
// listen and plain senders in the units' place.

#include "HoldThread.h"
#include "TestDatagrams.h"
#include "UdpPeer.h"
#include "UnitPortListener.h"
#include "core/net/LinkError.h"
#include "core/session/UnitSession.h"

#include <QDateTime>
#include <QEvent>
#include <QEventLoop>
#include <QMap>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

using namespace core;

using MaybeAnswer = std::optional<ItemAnswer>;
// QtTest keeps table values by their meta type, so these types have to be declared before
// addColumn and QFETCH can use them. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(MaybeAnswer)
Q_DECLARE_METATYPE(core::UnitSettings)

namespace {

// Destinations are compared as text with the sentTo of a received datagram.
const QString BROADCAST = QStringLiteral("255.255.255.255");
// Compared as a whole with the error's text, including the CR LF between its two lines.
const QString NO_ROUTE_TEXT = QStringLiteral("Socket-Fehler # 10065\r\nKeine Route zum Host.");
// In the private network, 203.0.113.0/24 has no route.
constexpr const char *UNREACHABLE = "203.0.113.9";
// The same address as the ip in BASE_SETTINGS. It lies in the loopback range, so what is sent to
// this address alone still reaches the listener.
const char *const WRITE_TARGET = "127.0.0.20";

// The middle byte is the code of a setting message plus 100: 65 is 101 and asks for what 01 sets,
// 6E is 110 and asks for 0A. The query 71 has no counterpart among the seven messages of a
// writing.
const QList<QByteArray> EIGHT_QUERIES{"7B 65 7D", "7B 66 7D", "7B 67 7D", "7B 6E 7D",
                                      "7B 6F 7D", "7B 70 7D", "7B 71 7D", "7B 72 7D"};

// The settings every writing row starts from, and the seven messages they make.
const UnitSettings BASE_SETTINGS = [] {
    // DHCP and NTP are not set here and keep their defaults, which must be off for the first two
    // of BASE_MESSAGES to hold.
    UnitSettings settings;
    settings.hostName = "unit1";
    settings.gateway = {192, 168, 1, 1};
    settings.netmask = {255, 255, 255, 0};
    settings.ip = {127, 0, 0, 20};
    settings.ntpServer = {192, 168, 1, 2};
    return settings;
}();
// Each message is 7B, a code, 7D and the value: one byte for a switch, the text with a closing 00
// for the host name, four octets for an address. "unit1" thus becomes 75 6E 69 74 31 00.
const QList<QByteArray> BASE_MESSAGES{"7B 01 7D 00",          "7B 02 7D 00",          "7B 03 7D 75 6E 69 74 31 00",
                                      "7B 0A 7D C0 A8 01 01", "7B 0B 7D FF FF FF 00", "7B 0C 7D 7F 00 00 14",
                                      "7B 0E 7D C0 A8 01 02"};
// Positions in the order of sending.
enum SettingMessageIndex { DHCP, NTP, HOST_NAME, GATEWAY, NETMASK, IP, NTP_SERVER };

// A row of the writing table: the base settings with one change, and the base
// messages with what that change makes of them.
void addWritingRow(const char *name, const std::function<void(UnitSettings &)> &change,
                   const QMap<int, QByteArray> &changedMessages, const QString &dhcpDestination = BROADCAST)
{
    // Works on copies, so a row cannot change the base for the rows after it.
    UnitSettings settings = BASE_SETTINGS;
    change(settings);
    QList<QByteArray> messages = BASE_MESSAGES;
    // The keys are positions from SettingMessageIndex. Messages without an entry stay as in the
    // base, so a row also checks that its change alters nothing else.
    for (auto it = changedMessages.cbegin(); it != changedMessages.cend(); ++it)
        messages[it.key()] = it.value();
    // The order must be that of the columns in writingSendsSevenMessages_data, which has to add
    // them before this is called.
    QTest::newRow(name) << settings << messages << dhcpDestination;
}

// Takes the length from the entry and not from a closing zero, and does not decode, so bytes such
// as FC and DF are compared as they are.
QByteArray messageText(const LogEntry &entry)
{
    return QByteArray(entry.message.data(), qsizetype(entry.message.size()));
}

// Counts the deliveries the listener has asked the session for, as they reach
// it through the event loop.
class DeliveryRequests final : public QObject
{
public:
    // The filter sees events as they are delivered to the session, before the session handles
    // them.
    explicit DeliveryRequests(QObject &session) { session.installEventFilter(this); }
    int seen = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // A queued call reaches its object as a MetaCall event. Any queued call to the session is
        // counted, not deliveries alone, so the tally says only that at least one such request has
        // passed.
        if (event->type() == QEvent::MetaCall)
            ++seen;
        // False lets the event go on to the session; true would swallow the very delivery under
        // test.
        return false;
    }
};

} // namespace

// The tests share no state: a new listener and a new session are made for every test function and
// for every row of a table. Tests that need a session in another condition first drop the one made
// for them.
class TestUnitSession : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest knows init and cleanup by name and runs them around each test, so they are not tests
    // themselves.
    void init();
    void cleanup();

    void discoveryStartsTheListAfresh();
    void readingSendsEightQueries_data();
    void readingSendsEightQueries();
    void writingSendsSevenMessages_data();
    void writingSendsSevenMessages();
    void aFailedSendEndsTheSequence_data();
    void aFailedSendEndsTheSequence();
    void routing_data();
    void routing();
    void openSettingsTakeTheAnswers_data();
    void openSettingsTakeTheAnswers();
    void eachAddressListedOnce();
    void conversationHasOneHolder();
    void aDestroyedHolderLetsGo();
    void datagramsDuringASequenceAreHandledAfterIt();
    void nothingIsDeliveredBeforeDeliveriesOpen();
    void deliveriesNeverNest();
    void keepingPastTheBounds_data();
    void keepingPastTheBounds();

private:
    // How many datagrams had reached the units' port before a marker sent
    // after them: whatever the session sent has arrived by then.
    int sentBeforeAMarker();

    // The listener stands on the units' port for the whole test, while the session is what is
    // tested. The session is made after it and destroyed before it.
    std::unique_ptr<UnitPortListener> m_units;
    std::unique_ptr<UnitSession> m_session;
};

void TestUnitSession::init()
{
    // The listener comes first, so it is in place before the session can send anything.
    m_units = std::make_unique<UnitPortListener>();
    m_session = std::make_unique<UnitSession>();
    // Until this call the session holds back what it receives, as
    // nothingIsDeliveredBeforeDeliveriesOpen shows.
    m_session->openDeliveries();
}

void TestUnitSession::cleanup()
{
    // Both must be gone before the next init, which needs the same fixed ports again.
    m_session.reset();
    m_units.reset();
}

int TestUnitSession::sentBeforeAMarker()
{
    // The marker does not begin with 7B, so it cannot be mistaken for a message of the session. It
    // is written in the same form as the listener's hex texts, since it is searched for among
    // them.
    const QByteArray marker("4D 41 52 4B");
    UdpPeer("127.0.0.1").sendTo("127.0.0.1", UNIT_PORT, hexBytes(marker.constData()));
    // On a timeout the function returns -1, which matches no expected number, so the calling test
    // fails instead of going on with an incomplete list.
    if (!QTest::qWaitFor([&] {
            m_units->count();
            return m_units->hexList().contains(marker);
        }))
        return -1;
    // The position of the marker is the number of datagrams before it: with eight queries at 0 to
    // 7 it is 8. One datagram too many or too few therefore shows.
    return int(m_units->hexList().indexOf(marker));
}

void TestUnitSession::discoveryStartsTheListAfresh()
{
    UnitSession &session = *m_session;
    // Two units are listed beforehand, so that the first discovery has something to clear. Their
    // addresses differ because an address is listed only once.
    session.handleDatagram(receivedFrom("10.0.0.11", 40000, "7B C8 7D 55"));
    session.handleDatagram(receivedFrom("10.0.0.12", 40000, "7B C8 7D 55"));
    // Made after the two answers, so it counts only what the discoveries cause.
    QSignalSpy cleared(&session, &UnitSession::unitListCleared);

    // The second round finds the list empty already and must still clear it and say so, which is
    // why the signal count equals the number of the round.
    for (int press = 1; press <= 2; ++press) {
        const std::uint64_t socketsBefore = session.sendingEndpoint().socketsOpened();
        session.discoverUnits();
        // Each discovery leaves from a socket opened for it.
        QCOMPARE(session.sendingEndpoint().socketsOpened(), socketsBefore + 1);
        // The datagram travels through a real socket, so the check is repeated until it has
        // arrived.
        QTRY_COMPARE(m_units->count(), 1);
        const SentDatagram &sent = m_units->received().front();
        QCOMPARE(sent.hex, QByteArray("7B C8 7D"));
        QCOMPARE(sent.sentTo, BROADCAST);
        // Empties the listener, so that the next round can again wait for a count of one.
        m_units->clear();

        QVERIFY(session.unitList().empty());
        QCOMPARE(cleared.count(), press);
    }
    // The log keeps what it had.
    QCOMPARE(session.eventLog().size(), std::size_t(2));
}

void TestUnitSession::readingSendsEightQueries_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("sentTo");

    // Only the host name has to be resolved; the dotted address must be used as given. In both
    // cases the destination seen by the listener shows where the queries went.
    QTest::newRow("dotted address") << "127.0.0.5"
                                    << "127.0.0.5";
    QTest::newRow("host name") << "localhost"
                               << "127.0.0.1";
}

void TestUnitSession::readingSendsEightQueries()
{
    QFETCH(QString, target);
    QFETCH(QString, sentTo);
    m_session->queryUnit(target.toStdString());

    // Checks that nothing but the queries was sent. It also makes sure they have all arrived
    // before the list is read below.
    QCOMPARE(sentBeforeAMarker(), int(EIGHT_QUERIES.size()));
    QCOMPARE(m_units->hexList().mid(0, EIGHT_QUERIES.size()), EIGHT_QUERIES);
    // Copies the queries without the marker behind them, which comes from another socket and would
    // spoil the comparison of ports and gaps.
    const std::vector<SentDatagram> sent(m_units->received().begin(),
                                         m_units->received().begin() + EIGHT_QUERIES.size());
    for (const SentDatagram &query : sent) {
        QCOMPARE(query.sentTo, sentTo);
        // One reading keeps the socket it sends through.
        QCOMPARE(query.fromPort, sent.front().fromPort);
    }
    // The shortest gap must be at least 50 ms, so a single missing pause is enough to fail. The
    // message prints the gap that was measured.
    QVERIFY2(shortestGapMs(sent) >= 50.0, qPrintable(QString::number(shortestGapMs(sent))));
}

void TestUnitSession::writingSendsSevenMessages_data()
{
    QTest::addColumn<UnitSettings>("settings");
    QTest::addColumn<QList<QByteArray>>("messages");
    QTest::addColumn<QString>("dhcpDestination");

    // No change and no replaced message: this row pins the base itself, with the DHCP message
    // going to the broadcast address by default.
    addWritingRow("DHCP off: every message to every unit", [](UnitSettings &) {}, {});
    // The switch changes two things at once, the value byte and the destination of the first
    // message. The test still expects the other six as broadcasts.
    addWritingRow(
        "DHCP on: to the target alone", [](UnitSettings &s) { s.dhcp = true; }, {{DHCP, "7B 01 7D 01"}},
        QString::fromLatin1(WRITE_TARGET));
    addWritingRow("NTP on", [](UnitSettings &s) { s.ntp = true; }, {{NTP, "7B 02 7D 01"}});
    // An empty name still has its message, with the closing zero as the only value byte; leaving
    // it out would keep the old name in the unit.
    addWritingRow("empty host name", [](UnitSettings &s) { s.hostName.clear(); }, {{HOST_NAME, "7B 03 7D 00"}});
    // The session does not shorten a name: all 13 letters, 41 to 4D, go out before the closing
    // zero. Contrast this with the name in a discovery answer, which is cut at 12.
    addWritingRow("13-letter host name: sent whole", [](UnitSettings &s) { s.hostName = "ABCDEFGHIJKLM"; },
                  {{HOST_NAME, "7B 03 7D 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 00"}});
    // FC and DF go out as single bytes. A conversion to UTF-8 on the way would turn each of them
    // into two.
    addWritingRow("8-bit host name: the same bytes", [](UnitSettings &s) { s.hostName = "Gr\xFC\xDF"; },
                  {{HOST_NAME, "7B 03 7D 47 72 FC DF 00"}});
    // Addresses made of 255 only are sent like any others and are not left out as missing values.
    addWritingRow(
        "a reading's blanks",
        [](UnitSettings &s) {
            s.gateway = s.netmask = s.ntpServer = {255, 255, 255, 255};
        },
        {{GATEWAY, "7B 0A 7D FF FF FF FF"}, {NETMASK, "7B 0B 7D FF FF FF FF"}, {NTP_SERVER, "7B 0E 7D FF FF FF FF"}});
    // The address in the settings is data only. Setting it to zeros does not change where the
    // messages go, since the target is passed separately.
    addWritingRow("zeros",
                  [](UnitSettings &s) {
                      s.ip = s.ntpServer = {0, 0, 0, 0};
                  },
                  {{IP, "7B 0C 7D 00 00 00 00"}, {NTP_SERVER, "7B 0E 7D 00 00 00 00"}});
    // The empty map expects the seven base messages unchanged, although the settings now hold a
    // MAC address.
    addWritingRow("the MAC address is never sent",
                  [](UnitSettings &s) { s.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}; }, {});
}

void TestUnitSession::writingSendsSevenMessages()
{
    QFETCH(UnitSettings, settings);
    QFETCH(QList<QByteArray>, messages);
    QFETCH(QString, dhcpDestination);
    // Each message is noted with the sockets opened so far: a new port
    // would not tell, as the kernel may hand a new socket a port just freed.
    std::vector<std::uint64_t> socketsAtMessage;
    // The lambda runs directly within the signal, while writeSettings is still at work, so it
    // reads the socket counter as it stands at that message and not at the end.
    QObject::connect(m_session.get(), &UnitSession::settingMessageSent, m_session.get(),
                     [&] { socketsAtMessage.push_back(m_session->sendingEndpoint().socketsOpened()); });
    // Taken before the writing as the base of the count, since the session may have opened sockets
    // already.
    const std::uint64_t socketsBefore = m_session->sendingEndpoint().socketsOpened();
    const auto started = std::chrono::steady_clock::now();
    m_session->writeSettings(WRITE_TARGET, settings);
    // The writing returns only after its last pause, so the time is taken here, before the wait
    // for the marker could lengthen it.
    const auto took = std::chrono::steady_clock::now() - started;

    QCOMPARE(sentBeforeAMarker(), int(messages.size()));
    QCOMPARE(m_units->hexList().mid(0, messages.size()), messages);
    const std::vector<SentDatagram> sent(m_units->received().begin(), m_units->received().begin() + messages.size());
    // Only the first message, the one for DHCP, has a destination that depends on the settings.
    // The loop after it holds the rest to the broadcast address.
    QCOMPARE(sent.front().sentTo, dhcpDestination);
    for (std::size_t i = 1; i < sent.size(); ++i)
        QCOMPARE(sent[i].sentTo, BROADCAST);
    // Each message leaves from a socket opened just for it.
    QCOMPARE(socketsAtMessage.size(), sent.size());
    // The counter must rise by exactly one from message to message: the first sees socketsBefore +
    // 1, the seventh socketsBefore + 7. A socket used twice or opened without need breaks the row.
    for (std::size_t i = 0; i < socketsAtMessage.size(); ++i)
        QCOMPARE(socketsAtMessage[i], socketsBefore + i + 1);
    // The gap checked here is twice the one between the queries of a reading.
    QVERIFY2(shortestGapMs(sent) >= 100.0, qPrintable(QString::number(shortestGapMs(sent))));
    // The last message is followed by its pause too, before anything else
    // may be sent.
    const auto pauses = int(messages.size()) * UnitSession::SETTING_PAUSE;
    // Seven messages need seven pauses in total, while the gaps between them account for only six.
    // This check therefore covers the pause that shortestGapMs cannot see.
    QVERIFY2(took >= pauses, qPrintable(QString::number(std::chrono::duration<double, std::milli>(took).count())));
    // The endpoint stays open after the writing and is not closed with its last message.
    QVERIFY(m_session->sendingEndpoint().isActive());
}

// Tells the two rows of the next test apart, so that both sequences go through the same checks.
enum class Sequence { Reading, Writing };

void TestUnitSession::aFailedSendEndsTheSequence_data()
{
    QTest::addColumn<Sequence>("sequence");

    QTest::newRow("reading an address without a route") << Sequence::Reading;
    QTest::newRow("writing DHCP on to an address without a route") << Sequence::Writing;
}

void TestUnitSession::aFailedSendEndsTheSequence()
{
    QFETCH(Sequence, sequence);
    QString raised;
    // The error is caught and kept as text, so the checks below run in either case. If nothing is
    // thrown, raised stays empty and the first comparison fails.
    try {
        if (sequence == Sequence::Reading) {
            m_session->queryUnit(UNREACHABLE);
        } else {
            UnitSettings settings = BASE_SETTINGS;
            // With DHCP off the first message would go to the broadcast address and succeed. Only
            // with DHCP on does it go to the target, so the writing fails at its very first send.
            settings.dhcp = true;
            m_session->writeSettings(UNREACHABLE, settings);
        }
    } catch (const LinkError &error) {
        raised = QString::fromUtf8(error.what());
    }
    QCOMPARE(raised, NO_ROUTE_TEXT);
    // Nothing arrived at all: the later messages of a writing, which would be broadcasts and could
    // arrive, are not sent once one has failed.
    QCOMPARE(sentBeforeAMarker(), 0);
}

void TestUnitSession::routing_data()
{
    QTest::addColumn<ByteVector>("bytes");
    QTest::addColumn<bool>("logged");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("listed");

    // An empty datagram has no first byte to look at, so the length has to be checked before the
    // bytes are.
    QTest::newRow("empty: nothing") << ByteVector{} << false << QByteArray() << false;
    QTest::newRow("other first byte: nothing") << hexBytes("7C C8 7D 41") << false << QByteArray() << false;
    // The opening brace alone decides that a datagram is logged. There is no code byte behind it,
    // so nothing is listed and the message stays empty.
    QTest::newRow("lone brace: logged, no message") << hexBytes("7B") << true << QByteArray() << false;
    // The name begins after the third byte and ends before the zero: 55 4E 49 54 2D 31 reads
    // UNIT-1.
    QTest::newRow("discovery answer: listed and logged")
        << hexBytes("7B C8 7D 55 4E 49 54 2D 31 00") << true << QByteArray("UNIT-1") << true;
    // 14 letters come in and 12 are kept, in the log as well as in the list.
    QTest::newRow("discovery name cut at 12")
        << hexBytes("7B C8 7D 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E") << true << QByteArray("ABCDEFGHIJKL") << true;
    QTest::newRow("Latin-1 name kept as bytes")
        << hexBytes("7B C8 7D 47 72 FC DF") << true << QByteArray("Gr\xFC\xDF") << true;
    // The code 01 carries a setting, not a name. With no settings open it leaves a log row with an
    // empty message.
    QTest::newRow("other code: logged only") << hexBytes("7B 01 7D 01") << true << QByteArray() << false;
    QTest::newRow("byte 2 not examined") << hexBytes("7B C8 00 41") << true << QByteArray("A") << true;
    // The datagram is filled with 41 throughout, so a name cut at 12 is twelve times A, the same
    // result as for a short datagram.
    QTest::newRow("300 bytes read from the first 201") << [] {
        ByteVector bytes(300, 0x41);
        bytes[0] = OPEN_BRACE;
        bytes[1] = MSG_DISCOVER;
        return bytes;
    }() << true << QByteArray("AAAAAAAAAAAA") << true;
}

void TestUnitSession::routing()
{
    QFETCH(ByteVector, bytes);
    QFETCH(bool, logged);
    QFETCH(QByteArray, message);
    QFETCH(bool, listed);
    UnitSession &session = *m_session;
    QSignalSpy logRows(&session, &UnitSession::logRowAppended);
    QSignalSpy units(&session, &UnitSession::unitListed);
    // The times before and after the call enclose the one in the entry, which allows an exact
    // check without knowing the moment of logging.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();

    session.handleDatagram(receivedFrom("192.168.1.50", 4000, bytes));

    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    // A bool turned into a number gives 0 or 1, so a single line checks both that the row exists
    // and that it is missing.
    QCOMPARE(session.eventLog().size(), std::size_t(logged));
    QCOMPARE(logRows.count(), int(logged));
    if (logged) {
        // The signal carries the index of the new row, 0 for the first, not the entry itself.
        QCOMPARE(logRows.front().front().value<std::size_t>(), std::size_t(0));
        const LogEntry entry = session.eventLog().at(0);
        QCOMPARE(entry.sender, testAddress("192.168.1.50"));
        QCOMPARE(entry.senderPort, 4000);
        QCOMPARE(messageText(entry), message);
        QVERIFY(entry.timeMs >= before && entry.timeMs <= after);
    }
    QCOMPARE(session.unitList().size(), std::size_t(listed));
    QCOMPARE(units.count(), int(listed));
    if (listed) {
        const ListedUnit &unit = session.unitList().at(0);
        QCOMPARE(unit.address, testAddress("192.168.1.50"));
        QCOMPARE(unit.sourcePort, 4000);
        // The unit keeps two ports: the one it sent from, 4000 here, and the local one it was
        // received on.
        QCOMPARE(unit.localPort, LISTEN_PORT);
        QCOMPARE(QByteArray::fromStdString(unit.name), message);
    }
}

void TestUnitSession::openSettingsTakeTheAnswers_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<MaybeAnswer>("answer");

    // The code is turned into the item and the value byte into a bool, so the receiver gets a
    // typed answer and no raw bytes.
    QTest::newRow("DHCP on") << QByteArray("7B 01 7D 01") << MaybeAnswer(ItemAnswer{SettingItem::Dhcp, true});
    QTest::newRow("host name") << QByteArray("7B 03 7D 41 42 00")
                               << MaybeAnswer(ItemAnswer{SettingItem::HostName, Text8("AB")});
    // While settings are open a discovery answer is dropped altogether: it is no setting, and the
    // list and the log are not fed.
    QTest::newRow("discovery answer: neither listed nor taken") << QByteArray("7B C8 7D 55 4E 49 54") << MaybeAnswer();
    // 65 is the query for what 01 answers. A datagram that comes back with the code of a query is
    // not taken as an answer.
    QTest::newRow("a query's code: nothing") << QByteArray("7B 65 7D 01") << MaybeAnswer();
    QTest::newRow("no brace: nothing") << QByteArray("7C 01 7D 01") << MaybeAnswer();
}

void TestUnitSession::openSettingsTakeTheAnswers()
{
    QFETCH(QByteArray, datagram);
    QFETCH(MaybeAnswer, answer);
    UnitSession &session = *m_session;
    std::vector<ItemAnswer> taken;
    std::vector<Ipv4Address> senders;
    // The handler runs within handleDatagram, so both vectors are filled by the time it returns
    // and no waiting is needed.
    connect(&session, &UnitSession::answerReceived, this, [&](const ItemAnswer &item, Ipv4Address sender) {
        taken.push_back(item);
        senders.push_back(sender);
    });
    // From here on datagrams go to answerReceived instead of the log and the list, which the
    // checks for empty ones further down rely on.
    session.setSettingsOpen(true);

    session.handleDatagram(receivedFrom("127.0.0.3", UNIT_PORT, datagram.constData()));

    // The expected count is 1 or 0, depending on whether the row has an answer. The front elements
    // are read only under the condition that follows.
    QCOMPARE(taken.size(), std::size_t(answer.has_value()));
    if (answer) {
        // The items are compared as numbers, so that a failure can print them.
        QCOMPARE(int(taken.front().item), int(answer->item));
        QVERIFY(taken.front().value == answer->value);
        QCOMPARE(senders.front(), testAddress("127.0.0.3"));
    }
    QVERIFY(session.eventLog().empty());
    QVERIFY(session.unitList().empty());

    // Once they are closed, nothing more goes to them.
    session.setSettingsOpen(false);
    // The same datagram as before, so the only difference is that the settings are closed. The
    // count must stay as it was.
    session.handleDatagram(receivedFrom("127.0.0.3", UNIT_PORT, datagram.constData()));
    QCOMPARE(taken.size(), std::size_t(answer.has_value()));
}

void TestUnitSession::eachAddressListedOnce()
{
    UnitSession &session = *m_session;
    QSignalSpy units(&session, &UnitSession::unitListed);
    const char *answer = "7B C8 7D 55";
    // The three answers from different addresses and one repeat use a port each, so the port tells
    // which of them a row or an entry came from.
    session.handleDatagram(receivedFrom("10.0.0.5", 4000, answer));
    session.handleDatagram(receivedFrom("10.0.0.7", 4001, answer));
    // Listed already: its new port is not recorded.
    session.handleDatagram(receivedFrom("10.0.0.5", 5000, answer));
    // Begins like 10.0.0.5, but is another address.
    session.handleDatagram(receivedFrom("10.0.0.50", 4002, answer));

    const UnitList &list = session.unitList();
    QCOMPARE(list.size(), std::size_t(3));
    // The rows are expected in the order the units first answered, not sorted by address.
    const std::pair<const char *, int> expected[] = {{"10.0.0.5", 4000}, {"10.0.0.7", 4001}, {"10.0.0.50", 4002}};
    for (std::size_t row = 0; row < list.size(); ++row) {
        QCOMPARE(list.at(row).address, testAddress(expected[row].first));
        QCOMPARE(list.at(row).sourcePort, expected[row].second);
    }
    QCOMPARE(units.count(), 3);
    // The repeat used up no index: the third signal carries 2, although it belongs to the fourth
    // answer.
    QCOMPARE(units.at(2).front().value<std::size_t>(), std::size_t(2));
    // Every answer is logged, the repeated one too.
    QCOMPARE(session.eventLog().size(), std::size_t(4));
    // Entry 2 is the repeated answer. The log records its port 5000, while the list above still
    // has 4000 for the same address.
    QCOMPARE(session.eventLog().at(2).senderPort, 5000);
}

void TestUnitSession::conversationHasOneHolder()
{
    UnitSession &session = *m_session;
    QSignalSpy changes(&session, &UnitSession::conversationHeldChanged);
    // The holders are plain objects, since only their identity counts: the session compares
    // pointers to tell whose call it is.
    const QObject first;
    const QObject second;

    // Without a holder nobody could release the conversation, so null is refused even though it is
    // free.
    QVERIFY(!session.tryHoldConversation(nullptr));
    QVERIFY(session.tryHoldConversation(&first));
    QVERIFY(session.tryHoldConversation(&first)); // again: still its own
    QVERIFY(!session.tryHoldConversation(&second));
    session.releaseConversation(&second); // not the holder's: ignored
    QVERIFY(session.conversationHeld());
    QCOMPARE(session.conversationHolder(), &first);
    session.releaseConversation(&first);
    // The second release finds nothing held and has no effect; in particular it sends no further
    // signal.
    session.releaseConversation(&first);
    QVERIFY(!session.conversationHeld());
    QVERIFY(session.tryHoldConversation(&second));
    QCOMPARE(session.conversationHolder(), &second);

    QList<bool> told;
    for (const QList<QVariant> &change : changes)
        told << change.front().toBool();
    // Only real changes are signalled: the first hold, its release and the second hold. The
    // repeated hold, the two refusals, the foreign release and the repeated release leave no
    // entry.
    QCOMPARE(told, (QList<bool>{true, false, true}));
}

void TestUnitSession::aDestroyedHolderLetsGo()
{
    UnitSession &session = *m_session;
    auto holder = std::make_unique<QObject>();
    QVERIFY(session.tryHoldConversation(holder.get()));
    // Made after the hold, so the one change counted below is the letting go.
    QSignalSpy changes(&session, &UnitSession::conversationHeldChanged);
    // Destroys the holder without a release. Were the hold to outlast it, the session would stay
    // blocked for good, with a pointer to an object that is gone.
    holder.reset();
    QVERIFY(!session.conversationHeld());
    QCOMPARE(changes.size(), 1);
    // A new object must be able to hold the conversation at once, which shows that nothing of the
    // old holder is left.
    const QObject next;
    QVERIFY(session.tryHoldConversation(&next));
}

void TestUnitSession::datagramsDuringASequenceAreHandledAfterIt()
{
    UnitSession &session = *m_session;
    // An address of its own for the answering unit, different from the one being queried, as the
    // session takes answers from any sender.
    const UdpPeer unit("127.0.0.9");
    std::chrono::steady_clock::time_point answersSent;
    // The unit answers the first query at once, while the reading still holds
    // the thread.
    std::thread answering([&] {
        // Waits for the first query to arrive, so that the answers fall into the reading and not
        // before it.
        holdThreadUntil([&] { return m_units->count() > 0; });
        for (const char *name : {"7B C8 7D 41", "7B C8 7D 42", "7B C8 7D 43"})
            unit.sendTo("127.0.0.1", LISTEN_PORT, hexBytes(name));
        answersSent = std::chrono::steady_clock::now();
    });
    // Blocks this thread through all eight queries and their pauses, and so no event is handled
    // here meanwhile.
    session.queryUnit("127.0.0.5");
    const auto readingEnded = std::chrono::steady_clock::now();
    // The join has to come before answersSent is read: it orders the other thread's write before
    // this read.
    answering.join();

    // Guards the test itself. If the answers had come only after the reading, the empty log below
    // would prove nothing.
    QVERIFY(answersSent < readingEnded);
    // The event loop has not run since the reading, so the answers are still waiting. They are
    // held back, not lost, as the next check finds all three.
    QVERIFY(session.eventLog().empty());
    QTRY_COMPARE(session.eventLog().size(), std::size_t(3));
    QCOMPARE(messageText(session.eventLog().at(0)), QByteArray("A"));
    QCOMPARE(messageText(session.eventLog().at(1)), QByteArray("B"));
    QCOMPARE(messageText(session.eventLog().at(2)), QByteArray("C"));
    // The three answers carry different names but come from one address, so the list has a single
    // row.
    QCOMPARE(session.unitList().size(), std::size_t(1));
}

void TestUnitSession::nothingIsDeliveredBeforeDeliveriesOpen()
{
    // The session made by init has its deliveries open already and would be listening at the same
    // port, so it has to go before another is made.
    m_session.reset();
    UnitSession session;
    // Put in place before the datagram is sent, so the request cannot slip past uncounted.
    const DeliveryRequests requests(session);
    UdpPeer("127.0.0.9").sendTo("127.0.0.1", LISTEN_PORT, hexBytes("7B C8 7D 55"));

    // The listener has it and has asked for its delivery, and the event loop
    // has passed that request on.
    QTRY_COMPARE(session.listeningEndpoint().heldCount(), std::size_t(1));
    QTRY_VERIFY(requests.seen > 0);
    // The request has been seen, yet the datagram is still held: while deliveries are closed a
    // request does nothing and throws nothing away.
    QCOMPARE(session.listeningEndpoint().heldCount(), std::size_t(1));
    QVERIFY(session.eventLog().empty());
    QVERIFY(session.unitList().empty());

    // Opening must start the delivery by itself, since the listener's request has already been
    // used up and no further datagram will come to cause another.
    session.openDeliveries();
    QTRY_COMPARE(session.eventLog().size(), std::size_t(1));
    QCOMPARE(session.unitList().size(), std::size_t(1));
    // What has been delivered is no longer held, so it cannot be handled twice.
    QCOMPARE(session.listeningEndpoint().heldCount(), std::size_t(0));
}

void TestUnitSession::deliveriesNeverNest()
{
    m_session.reset();
    UnitSession session;
    const UdpPeer unit("127.0.0.9");
    for (const char *name : {"7B C8 7D 41", "7B C8 7D 42", "7B C8 7D 43"})
        unit.sendTo("127.0.0.1", LISTEN_PORT, hexBytes(name));
    // All three must be waiting before the deliveries open, so that there is more than one
    // datagram to hand over while the first is being handled.
    QTRY_COMPARE(session.listeningEndpoint().heldCount(), std::size_t(3));
    // What a handler does that shows a modal box: it runs an event loop of
    // its own before it returns, here one that ends behind the events already
    // waiting.
    QStringList handling;
    connect(&session, &UnitSession::logRowAppended, this, [&](std::size_t row) {
        handling << QStringLiteral("begin %1").arg(row);
        // Only the first row runs a loop of its own. The second delivery request is dispatched
        // inside that loop, just while the first datagram is still in its handler.
        if (row == 0) {
            QEventLoop loop;
            // The quit is queued and not called directly, as it must run once the loop has
            // started. It takes its place behind the events already posted, so the loop ends by
            // itself.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
            loop.exec();
        }
        handling << QStringLiteral("end %1").arg(row);
    });

    // Two deliveries wait at once, as at the start, when the listener's
    // request for what came early meets the one the opening posts.
    session.openDeliveries();
    session.openDeliveries();

    QTRY_COMPARE(session.eventLog().size(), std::size_t(3));
    const QStringList oneAfterTheOther{"begin 0", "end 0", "begin 1", "end 1", "begin 2", "end 2"};
    // A delivery nested in the first would put "begin 1" before "end 0". The full order shows that
    // each datagram is finished before the next begins.
    QCOMPARE(handling, oneAfterTheOther);
    QCOMPARE(messageText(session.eventLog().at(0)), QByteArray("A"));
    QCOMPARE(messageText(session.eventLog().at(2)), QByteArray("C"));
}

void TestUnitSession::keepingPastTheBounds_data()
{
    // Both rows expect the same unit list and counts; only the checks of the log differ.
    QTest::addColumn<bool>("keepLog");
    QTest::newRow("with the log") << true;
    QTest::newRow("without the log") << false;
}

void TestUnitSession::keepingPastTheBounds()
{
    QFETCH(bool, keepLog);
    // Makes room for a session with other bounds, which needs the same listening port.
    m_session.reset();
    constexpr std::size_t block = EventLog::ROWS_PER_BLOCK;
    // One block is all the log may hold, so it is full after ROWS_PER_BLOCK rows, and the list is
    // full after two units.
    UnitSession session(openBoundSource, {.eventLog = keepLog, .logBlockLimit = 1, .unitLimit = 2});
    QSignalSpy logRows(&session, &UnitSession::logRowAppended);
    QSignalSpy units(&session, &UnitSession::unitListed);
    // Three units answer, one of them past the list's bound; then one of
    // them sends a block's worth of other messages.
    for (const char *sender : {"10.0.0.1", "10.0.0.2", "10.0.0.3"})
        session.handleDatagram(receivedFrom(sender, 4000, "7B C8 7D 55"));
    // The remainder keeps the ports between 5000 and 5999 however large a block is, so they fit 16
    // bits. The port later tells which message a log row came from.
    for (std::size_t i = 0; i < block; ++i)
        session.handleDatagram(receivedFrom("10.0.0.1", quint16(5000 + i % 1000), "7B 01 7D 01"));

    // The third unit is not listed and not signalled; it only raises the overflow count.
    QCOMPARE(units.count(), 2);
    QCOMPARE(session.unitList().size(), std::size_t(2));
    QCOMPARE(session.unitList().overflowCount(), std::uint64_t(1));
    // One more than the messages sent in the loop: the answer that found the list full is counted
    // here too.
    QCOMPARE(session.otherMessageCount(), std::uint64_t(block + 1));
    const EventLog &log = session.eventLog();
    if (keepLog) {
        // The row that found the log full took the place of the first.
        QCOMPARE(log.discardedCount(), std::uint64_t(block));
        // The log was given block + 3 rows, three answers and a block of messages. The whole first
        // block was dropped when it was full, which leaves 3.
        QCOMPARE(log.size(), std::size_t(3));
        QCOMPARE(logRows.count(), int(block + 3));
        // The last row before the log was full has the index block - 1. The row after it is
        // signalled as 0, so a receiver must expect the index to start over.
        QCOMPARE(logRows.at(int(block) - 1).front().value<std::size_t>(), block - 1);
        QCOMPARE(logRows.at(int(block)).front().value<std::size_t>(), std::size_t(0));
        QCOMPARE(logRows.last().front().value<std::size_t>(), log.size() - 1);
        // The first three rows were answers, so the rows left are the messages with i = block - 3,
        // block - 2 and block - 1. Rows 0 and 2 are checked against the first and last of these.
        QCOMPARE(log.at(0).senderPort, quint16(5000 + (block - 3) % 1000));
        QCOMPARE(log.at(2).senderPort, quint16(5000 + (block - 1) % 1000));
    } else {
        // Without a log no row is signalled either, while the counts above are still kept.
        QVERIFY(log.empty());
        QCOMPARE(logRows.count(), 0);
    }

    // Clearing the list also resets the two counts that belong to it. The log has its own count
    // and keeps it until it is cleared itself.
    session.clearUnitList();
    QCOMPARE(session.unitList().overflowCount(), std::uint64_t(0));
    QCOMPARE(session.otherMessageCount(), std::uint64_t(0));
    session.clearEventLog();
    QCOMPARE(log.discardedCount(), std::uint64_t(0));
}

// No window system is needed, but an application object is: the queued deliveries and the waiting
// checks depend on its event loop.
QTEST_GUILESS_MAIN(TestUnitSession)
#include "tst_unitsession.moc"
