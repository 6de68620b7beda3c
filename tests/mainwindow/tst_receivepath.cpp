/*
 * Follows received datagrams into the log grid and the unit grid, some through a real socket and
 * some handed straight to the read handler. Those from the socket are held in a queue until
 * openDeliveries() has been called and the UI thread's event loop is free, then delivered in
 * slices. The handler logs a datagram that starts with an opening brace, and lists its sender if
 * byte 1 is the discovery code. Both grids end in a blank row, so row counts are one higher than
 * the entries.
 */
#include "AppFixture.h"
#include "TestBytes.h"
#include "UdpPeer.h"
#include "link/UnitMessage.h"

#include <QTimer>

#include <thread>

using namespace unitlink;

namespace {

// Builds a datagram as if it had come in on LISTEN_PORT, the port that the tests expect as 33333
// in the third column of a unit row.
ReceivedDatagram datagramFrom(const char *ip, quint16 port, const ByteVector &bytes)
{
    return {bytes, ip, port, LISTEN_PORT};
}

} // namespace

class TestReceivePath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_app = std::make_unique<AppFixture>(); }
    void cleanup() { m_app.reset(); }

    void routing_data();
    void routing();
    void eachAddressListedOnce();
    void realDatagramsAreLogged();
    void datagramsWaitWhileTheUiThreadIsBusy();
    void nothingIsDeliveredBeforeBothWindowsExist();
    void aFloodDoesNotHoldBackAClick();

private:
    std::unique_ptr<AppFixture> m_app;
};

void TestReceivePath::routing_data()
{
    QTest::addColumn<ByteVector>("bytes");
    QTest::addColumn<int>("logRows");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("unitRows");

    // The message is the text from byte 3 on, up to a zero byte or 12 characters, and is filled
    // only for code C8. So 55 4E 49 54 2D 31 00 gives UNIT-1, and the 14 letters 41 to 4E are cut
    // to A to L.
    QTest::newRow("empty: nothing") << ByteVector{} << 0 << "" << 0;
    QTest::newRow("other first byte: nothing") << hexBytes("7C C8 7D 41") << 0 << "" << 0;
    QTest::newRow("lone brace: row, no message") << hexBytes("7B") << 1 << "" << 0;
    QTest::newRow("discovery answer: unit and log") << hexBytes("7B C8 7D 55 4E 49 54 2D 31 00") << 1 << "UNIT-1" << 1;
    QTest::newRow("discovery name cut at 12")
        << hexBytes("7B C8 7D 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E") << 1 << "ABCDEFGHIJKL" << 1;
    QTest::newRow("Latin-1 name") << hexBytes("7B C8 7D 47 72 FC DF") << 1 << QString::fromUtf8("Grüß") << 1;
    QTest::newRow("other code: log only") << hexBytes("7B 01 7D 01") << 1 << "" << 0;
    QTest::newRow("byte 2 not examined") << hexBytes("7B C8 00 41") << 1 << "A" << 1;
    // The lambda is called on the spot and yields a brace, the code and 298 times 'A', of which 12
    // reach the message.
    QTest::newRow("300 bytes read from the first 201") << [] {
        ByteVector bytes(300, 0x41);
        bytes[0] = 0x7B;
        bytes[1] = 0xC8;
        return bytes;
    }() << 1 << "AAAAAAAAAAAA" << 1;
}

void TestReceivePath::routing()
{
    QFETCH(ByteVector, bytes);
    QFETCH(int, logRows);
    QFETCH(int, unitRows);
    TForm1 &form = *m_app->form1;
    // Calls the handler directly, without socket or queue, so the grids can be checked at once.
    form.IdUDPServer1UDPRead(datagramFrom("192.168.1.50", 4000, bytes));
    QCOMPARE(form.Log_Grid->RowCount(), logRows + 1);
    QCOMPARE(form.Unit_Grid->RowCount(), unitRows + 1);
    if (logRows) {
        QCOMPARE(m_app->logRow(0)[1], QStringLiteral("192.168.1.50"));
        QCOMPARE(m_app->logRow(0)[2], QStringLiteral("4000"));
        QTEST(m_app->logRow(0)[3], "message");
    }
    if (unitRows)
        QCOMPARE(m_app->unitRow(0), (QStringList{"192.168.1.50", "4000", "33333"}));
}

void TestReceivePath::eachAddressListedOnce()
{
    TForm1 &form = *m_app->form1;
    const ByteVector answer = hexBytes("7B C8 7D 55");
    form.IdUDPServer1UDPRead(datagramFrom("10.0.0.5", 4000, answer));
    form.IdUDPServer1UDPRead(datagramFrom("10.0.0.7", 4001, answer));
    form.IdUDPServer1UDPRead(datagramFrom("10.0.0.5", 5000, answer));
    form.IdUDPServer1UDPRead(datagramFrom("10.0.0.50", 4002, answer));
    QCOMPARE(form.Unit_Grid->RowCount(), 4);
    QCOMPARE(m_app->unitRow(0), (QStringList{"10.0.0.5", "4000", "33333"}));
    QCOMPARE(m_app->unitRow(1), (QStringList{"10.0.0.7", "4001", "33333"}));
    QCOMPARE(m_app->unitRow(2), (QStringList{"10.0.0.50", "4002", "33333"}));
    QCOMPARE(m_app->unitRow(3), (QStringList{"", "", ""}));
    QCOMPARE(form.Log_Grid->RowCount(), 5);
    QCOMPARE(form.Unit_Grid->Selection(), (widgets::GridRect{-1, -1, -1, -1}));
}

void TestReceivePath::realDatagramsAreLogged()
{
    TForm1 &form = *m_app->form1;
    const UdpPeer unit("127.0.0.5", 4000);
    unit.sendTo("127.0.0.1", LISTEN_PORT, hexBytes("7B C8 7D 55 31"));
    unit.sendTo("255.255.255.255", LISTEN_PORT, hexBytes("7B 01 7D 01"));
    QTRY_COMPARE(form.Log_Grid->RowCount(), 3);
    QCOMPARE(m_app->logRow(0).mid(1), (QStringList{"127.0.0.5", "4000", "U1"}));
    QCOMPARE(m_app->logRow(1).mid(1), (QStringList{"127.0.0.5", "4000", ""}));
    QCOMPARE(m_app->unitRow(0), (QStringList{"127.0.0.5", "4000", "33333"}));
}

void TestReceivePath::datagramsWaitWhileTheUiThreadIsBusy()
{
    TForm1 &form = *m_app->form1;
    const UdpPeer sender("127.0.0.9");
    int rowsSeenDuringTheBlock = -1;
    // The timer fires once QTRY_COMPARE below runs the event loop, so this block occupies the UI
    // thread. The sleep gives the datagrams time to arrive, yet the grid must still hold just its
    // blank row.
    QTimer::singleShot(0, &form, [&] {
        for (const char *name : {"A", "B", "C"})
            sender.sendTo("127.0.0.1", LISTEN_PORT, {OPEN_BRACE, MSG_DISCOVER, CLOSE_BRACE, std::uint8_t(name[0])});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        rowsSeenDuringTheBlock = form.Log_Grid->RowCount();
    });
    QTRY_COMPARE(form.Log_Grid->RowCount(), 4);
    QCOMPARE(rowsSeenDuringTheBlock, 1);
    QCOMPARE(m_app->logRow(0)[3], QStringLiteral("A"));
    QCOMPARE(m_app->logRow(1)[3], QStringLiteral("B"));
    QCOMPARE(m_app->logRow(2)[3], QStringLiteral("C"));
}

void TestReceivePath::nothingIsDeliveredBeforeBothWindowsExist()
{
    // The fixture's form listens on the same port, so it has to go before another one is made.
    m_app.reset();
    TForm1 form;
    form.show();
    UdpPeer().sendTo("127.0.0.1", LISTEN_PORT, hexBytes("7B C8 7D 55"));
    // qWait processes events, so a delivery made too early would show as a second row. The
    // datagram must be held and not dropped, as it is expected after openDeliveries().
    QTest::qWait(200);
    QCOMPARE(form.Log_Grid->RowCount(), 1);
    TForm2 dialog(form, &form);
    form.setEditDevice(&dialog);
    form.openDeliveries();
    QTRY_COMPARE(form.Log_Grid->RowCount(), 2);
}

void TestReceivePath::aFloodDoesNotHoldBackAClick()
{
    TForm1 &form = *m_app->form1;
    // Enough that handling all of it takes well over one delivery slice.
    constexpr std::size_t flood = 150000;
    form.IdUDPServer1.setQueueLimit(flood);
    std::size_t waiting = 0;
    int rowsWhenClicked = -1;
    QTimer::singleShot(0, &form, [&] {
        // The UI thread is busy while the flood arrives, so all of it waits.
        const UdpPeer sender("127.0.0.9");
        for (std::size_t i = 0; i < flood; ++i)
            sender.sendTo("127.0.0.1", LISTEN_PORT, {OPEN_BRACE, 1});
        // Sleeps, not event processing: nothing may be delivered yet.
        std::size_t seen = 0;
        // Two equal readings above zero, 50 ms apart, are taken as the end of the flood: 0, 90000,
        // 140000, 140000 would leave the loop.
        while ((waiting = form.IdUDPServer1.heldCount()) != seen || waiting == 0) {
            seen = waiting;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Posted behind the delivery that the first datagram asked for.
        QMetaObject::invokeMethod(
            &form, [&] { rowsWhenClicked = form.Log_Grid->RowCount() - 1; }, Qt::QueuedConnection);
    });
    // Compares with the number held, not with the number sent, since UDP may lose datagrams on the
    // way.
    QTRY_VERIFY_WITH_TIMEOUT(form.Log_Grid->RowCount() - 1 == int(waiting) && waiting > 0, 20000);
    // Above zero, because the delivery queued first had its slice; below the full number, because
    // the posted call got its turn before the rest was handled.
    QVERIFY(rowsWhenClicked > 0);
    QVERIFY2(rowsWhenClicked < int(waiting), qPrintable(QStringLiteral("%1 of %2").arg(rowsWhenClicked).arg(waiting)));
}

QTEST_MAIN(TestReceivePath)
#include "tst_receivepath.moc"
