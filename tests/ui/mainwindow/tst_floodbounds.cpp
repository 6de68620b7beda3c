// A flood from many made-up senders through the real receive path, into a
// window whose session has lowered bounds: the log keeps its newest rows and
// the unit list its first units, both count the rest, and the window still
// answers a click once the flood has been handled.

#include "AppFixture.h"
#include "HoldThread.h"
#include "TestBytes.h"
#include "UdpPeer.h"
#include "core/message/UnitMessage.h"

#include <QPushButton>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

using namespace core;

namespace {

constexpr std::size_t UNIT_LIMIT = 100;
// Every address of 127.0.0.0/8 is this machine's in the private network, so
// each sender can have one of its own.
constexpr std::size_t SENDERS = 300;
constexpr std::size_t HOSTS_PER_SUBNET = 250;
// Each sender answers a discovery once, then sends other unit messages.
constexpr std::size_t MESSAGES_EACH = 20;
constexpr std::size_t FLOOD = SENDERS * MESSAGES_EACH;
// Small enough for the socket's receive buffer: a burst is sent once the
// listener has queued the one before, so the kernel drops none.
constexpr std::size_t BURST = 100;

std::string senderAddress(std::size_t index)
{
    return "127.1." + std::to_string(index / HOSTS_PER_SUBNET) + '.' + std::to_string(index % HOSTS_PER_SUBNET + 1);
}

} // namespace

class TestFloodBounds : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boundsHoldAndTheWindowStillAnswers();
};

void TestFloodBounds::boundsHoldAndTheWindowStillAnswers()
{
    AppFixture app(SessionKeeping{.logBlockLimit = 1, .unitLimit = UNIT_LIMIT});
    ui::MainWindow &form = *app.mainWindow;
    const ListeningEndpoint &listener = app.session->listeningEndpoint();
    const EventLog &log = app.session->eventLog();
    const UnitList &units = app.session->unitList();
    std::vector<std::unique_ptr<UdpPeer>> senders;
    for (std::size_t i = 0; i < SENDERS; ++i)
        senders.push_back(std::make_unique<UdpPeer>(senderAddress(i)));

    bool allQueued = false;
    // A handler that holds the UI thread while the whole flood arrives, so
    // that all of it waits and is then handled in one stretch.
    QTimer::singleShot(0, &form, [&] {
        std::size_t sent = 0;
        for (std::size_t round = 0; round < MESSAGES_EACH; ++round) {
            const ByteVector message = round == 0 ? ByteVector{OPEN_BRACE, MSG_DISCOVER, CLOSE_BRACE, 'U'}
                                                  : ByteVector{OPEN_BRACE, MSG_DHCP, CLOSE_BRACE, 1};
            for (const auto &sender : senders) {
                sender->sendTo("127.0.0.1", LISTEN_PORT, message);
                if (++sent % BURST == 0 && !holdThreadUntil([&] { return listener.heldCount() == sent; }))
                    return;
            }
        }
        allQueued = holdThreadUntil([&] { return listener.heldCount() == FLOOD; });
    });
    QTRY_VERIFY(allQueued);
    QTRY_COMPARE_WITH_TIMEOUT(log.size() + log.discardedCount(), FLOOD, 20000);

    QCOMPARE(listener.droppedCount(), std::size_t(0));
    QCOMPARE(log.discardedCount(), std::uint64_t(EventLog::ROWS_PER_BLOCK));
    QCOMPARE(log.size(), FLOOD - EventLog::ROWS_PER_BLOCK);
    QCOMPARE(units.size(), UNIT_LIMIT);
    QCOMPARE(units.overflowCount(), std::uint64_t(SENDERS - UNIT_LIMIT));
    // The grids follow: each shows what its list holds and one empty row.
    QTRY_COMPARE(form.eventLog->rowCount(), int(log.size()) + 1);
    QCOMPARE(form.unitList->rowCount(), int(UNIT_LIMIT) + 1);
    QCOMPARE(app.logRow(int(log.size()) - 1)[1], QString::fromStdString(senderAddress(SENDERS - 1)));

    QTest::mouseClick(form.unitList->viewport(), Qt::LeftButton, {}, form.unitList->cellRect(0, 0).center());
    QVERIFY(form.setupUnitButton->isEnabled());
}

QTEST_MAIN(TestFloodBounds)
#include "tst_floodbounds.moc"
