// What the main window makes of received datagrams: the grids follow the
// session's lists, and datagrams wait while the UI thread is busy. Where each
// datagram goes is the session's, tested without a window.

#include "AppFixture.h"
#include "GridCells.h"
#include "HoldThread.h"
#include "TestDatagrams.h"
#include "UdpPeer.h"
#include "core/message/UnitMessage.h"

#include <QTimer>

using namespace core;
using ui::MainWindow;

class TestReceivePath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_app = std::make_unique<AppFixture>(); }
    void cleanup() { m_app.reset(); }

    void unitGridShowsTheListedUnits();
    void realDatagramsAreLogged();
    void datagramsWaitWhileTheUiThreadIsBusy();
    void aFloodDoesNotHoldBackAClick();

private:
    std::unique_ptr<AppFixture> m_app;
};

void TestReceivePath::unitGridShowsTheListedUnits()
{
    MainWindow &form = *m_app->mainWindow;
    UnitSession &session = *m_app->session;
    session.handleDatagram(receivedFrom("10.0.0.5", 4000, "7B C8 7D 55"));
    selectCells(*form.unitList, 0, 0, 2, 0);
    QVERIFY(!form.unitList->selectsNothing());
    session.handleDatagram(receivedFrom("10.0.0.7", 4001, "7B 01 7D 01"));
    session.handleDatagram(receivedFrom("10.0.0.50", 4002, "7B C8 7D 55"));
    QCOMPARE(form.unitList->rowCount(), 3);
    QCOMPARE(m_app->unitRow(0), (QStringList{"10.0.0.5", "4000", "33333"}));
    QCOMPARE(m_app->unitRow(1), (QStringList{"10.0.0.50", "4002", "33333"}));
    QCOMPARE(m_app->unitRow(2), (QStringList{"", "", ""}));
    QTRY_COMPARE(form.eventLog->rowCount(), 4);
    // A newly listed unit leaves nothing selected.
    QVERIFY(form.unitList->selectsNothing());
}

void TestReceivePath::realDatagramsAreLogged()
{
    MainWindow &form = *m_app->mainWindow;
    const UdpPeer unit("127.0.0.5", 4000);
    unit.sendTo("127.0.0.1", LISTEN_PORT, hexBytes("7B C8 7D 55 31"));
    unit.sendTo("255.255.255.255", LISTEN_PORT, hexBytes("7B 01 7D 01"));
    QTRY_COMPARE(form.eventLog->rowCount(), 3);
    QCOMPARE(m_app->logRow(0).mid(1), (QStringList{"127.0.0.5", "4000", "U1"}));
    QCOMPARE(m_app->logRow(1).mid(1), (QStringList{"127.0.0.5", "4000", ""}));
    QCOMPARE(m_app->unitRow(0), (QStringList{"127.0.0.5", "4000", "33333"}));
}

void TestReceivePath::datagramsWaitWhileTheUiThreadIsBusy()
{
    MainWindow &form = *m_app->mainWindow;
    const ListeningEndpoint &listener = m_app->session->listeningEndpoint();
    const UdpPeer sender("127.0.0.9");
    int rowsSeenDuringTheBlock = -1;
    // A handler that holds the UI thread until all three have arrived.
    QTimer::singleShot(0, &form, [&] {
        for (const char *name : {"A", "B", "C"})
            sender.sendTo("127.0.0.1", LISTEN_PORT, {OPEN_BRACE, MSG_DISCOVER, CLOSE_BRACE, std::uint8_t(name[0])});
        if (holdThreadUntil([&] { return listener.heldCount() == 3; }))
            rowsSeenDuringTheBlock = form.eventLog->rowCount();
    });
    QTRY_COMPARE(form.eventLog->rowCount(), 4);
    QCOMPARE(rowsSeenDuringTheBlock, 1);
    QCOMPARE(m_app->logRow(0)[3], QStringLiteral("A"));
    QCOMPARE(m_app->logRow(1)[3], QStringLiteral("B"));
    QCOMPARE(m_app->logRow(2)[3], QStringLiteral("C"));
}

void TestReceivePath::aFloodDoesNotHoldBackAClick()
{
    MainWindow &form = *m_app->mainWindow;
    ListeningEndpoint &listener = m_app->session->listeningEndpoint();
    // Within the queue's bound; each row is made to cost a few microseconds
    // more, so that handling all of them takes well over one delivery slice
    // on any machine.
    constexpr std::size_t flood = 60000;
    connect(m_app->session, &UnitSession::logRowAppended, this, [] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(5);
        while (std::chrono::steady_clock::now() < until) {}
    });
    // Small enough for the socket's receive buffer: a burst is sent once the
    // listener has queued the one before, so the kernel drops none.
    constexpr std::size_t burst = 100;
    std::size_t waiting = 0;
    int rowsWhenClicked = -1;
    // A handler that holds the UI thread while the whole flood arrives, so
    // that all of it waits.
    QTimer::singleShot(0, &form, [&] {
        const UdpPeer sender("127.0.0.9");
        for (std::size_t sent = 0; sent < flood;) {
            for (std::size_t i = 0; i < burst && sent < flood; ++i, ++sent)
                sender.sendTo("127.0.0.1", LISTEN_PORT, {OPEN_BRACE, 1});
            if (!holdThreadUntil([&] { return listener.heldCount() == sent; }))
                break;
        }
        waiting = listener.heldCount();
        // Posted behind the delivery that the first datagram asked for.
        QMetaObject::invokeMethod(
            &form, [&] { rowsWhenClicked = int(m_app->session->eventLog().size()); }, Qt::QueuedConnection);
    });
    QTRY_VERIFY_WITH_TIMEOUT(waiting > 0 && form.eventLog->rowCount() - 1 == int(waiting), 20000);
    QCOMPARE(waiting, flood);
    QVERIFY(rowsWhenClicked > 0);
    QVERIFY2(rowsWhenClicked < int(waiting), qPrintable(QStringLiteral("%1 of %2").arg(rowsWhenClicked).arg(waiting)));
}

QTEST_MAIN(TestReceivePath)
#include "tst_receivepath.moc"
