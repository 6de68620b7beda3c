// Notices between instances and the check, within one process: the frames on
// the wire, the guard's answers through its real socket (sent from another
// thread, as another process would), and the check against earlier instances
// that cannot or do not answer.

#include "core/instances/InstanceClient.h"
#include "core/instances/InstanceFolder.h"
#include "core/instances/InstanceList.h"
#include "core/instances/InstanceNotice.h"
#include "core/instances/SingleInstanceGuard.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <future>
#include <memory>

using namespace std::chrono_literals;
using core::FrameStatus;
using core::InstanceCheck;
using core::Notice;
using core::NoticeKind;
using core::SingleInstanceGuard;

namespace {

// Anything but this process: the guard takes the sender's word for who it is.
constexpr qint64 OTHER_PID = 1;
constexpr auto ANSWER_WAIT = 5s;
// A frame's length field may go up to 64 * 1024 and counts the kind (1 byte) and the sender (8
// bytes) as well, which leaves 65527 bytes for the text.
constexpr qsizetype LARGEST_TEXT = 64 * 1024 - 9;

// NotListening is in the list but has no socket; NeverAnswering has one that accepts connections
// and stays silent. Both are running processes.
enum class EarlierInstance { None, NotListening, NeverAnswering };

} // namespace

Q_DECLARE_METATYPE(NoticeKind)
Q_DECLARE_METATYPE(EarlierInstance)
Q_DECLARE_METATYPE(InstanceCheck)

class TestInstanceNotices final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void framesSurviveArrivingInPieces_data();
    void framesSurviveArrivingInPieces();
    void malformedFramesAreRefused_data();
    void malformedFramesAreRefused();

    void guardAnswersNotices_data();
    void guardAnswersNotices();
    void guardLeavesTheListWhenDestroyed();

    void checkDecides_data();
    void checkDecides();

private:
    core::InstanceList list() const;
    // Sends from another thread while this one serves the guard's socket.
    std::optional<bool> sendFromElsewhere(const Notice &notice);

    // One runtime folder serves all tests here, so each has to leave the list without running
    // entries; guards do so when destroyed, and cleanup() ends the earlier instance.
    QTemporaryDir m_runtime;
    std::unique_ptr<QProcess> m_earlier;
};

void TestInstanceNotices::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    // Set before any guard or list() exists, since instanceFolder() looks at the environment.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void TestInstanceNotices::cleanup()
{
    // Ending the process is enough to clear its entry: the list does not count processes that no
    // longer run.
    if (m_earlier) {
        m_earlier->kill();
        m_earlier->waitForFinished();
        m_earlier.reset();
    }
}

core::InstanceList TestInstanceNotices::list() const
{
    return {core::instanceFolder().value_or(QString()), QCoreApplication::applicationFilePath()};
}

std::optional<bool> TestInstanceNotices::sendFromElsewhere(const Notice &notice)
{
    const QString socketPath = list().socketPath(QCoreApplication::applicationPid());
    // std::launch::async matters: a deferred call would start only in get(), and the loop below
    // would wait for it without end. The lambda works on its own copies of the path and the
    // notice.
    auto answer = std::async(std::launch::async,
                             [socketPath, notice] { return core::sendNotice(socketPath, notice, ANSWER_WAIT); });
    // The guard answers from this thread's event loop. Blocking in get() at once would keep it
    // from reading the notice, and the sender would run into ANSWER_WAIT.
    while (answer.wait_for(0s) != std::future_status::ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return answer.get();
}

void TestInstanceNotices::framesSurviveArrivingInPieces_data()
{
    QTest::addColumn<Notice>("notice");
    QTest::newRow("no text") << Notice{NoticeKind::ActiveQuery, OTHER_PID, {}};
    QTest::newRow("arguments with line ends and umlauts")
        << Notice{NoticeKind::CommandLine, 4194304, QStringLiteral("--open\r\nGr\u00FC\u00DFe\r\n\r\n")};
    // Just at the limit: the length field becomes 65536, which must still pass.
    QTest::newRow("largest text") << Notice{NoticeKind::CommandLine, OTHER_PID, QString(LARGEST_TEXT, u'x')};
}

void TestInstanceNotices::framesSurviveArrivingInPieces()
{
    QFETCH(Notice, notice);

    // Two in a row, fed in uneven pieces: each comes out whole, once.
    const QByteArray wire = core::encodeNotice(notice) + core::encodeNotice(notice);
    QByteArray buffer;
    QList<Notice> received;
    // A frame without text has 13 bytes: 4 for the length, 1 for the kind, 8 for the sender. Two
    // of them cut every 7 bytes arrive as 7, 7, 7 and 5, so the second piece ends the first frame
    // and brings one byte of the next.
    for (qsizetype at = 0; at < wire.size(); at += 7) {
        buffer += wire.mid(at, 7);
        Notice taken;
        FrameStatus status;
        // takeNotice() removes what it hands out, so the loop empties the buffer of whole frames.
        // What stops it must be Incomplete, also for a buffer with nothing left; Malformed would
        // mean a cut frame was taken for a broken one.
        while ((status = core::takeNotice(buffer, taken)) == FrameStatus::Complete)
            received.append(taken);
        QCOMPARE(status, FrameStatus::Incomplete);
    }
    QCOMPARE(received, QList<Notice>({notice, notice}));
    QVERIFY(buffer.isEmpty());
}

void TestInstanceNotices::malformedFramesAreRefused_data()
{
    QTest::addColumn<QByteArray>("frame");
    const QByteArray valid = core::encodeNotice(Notice{NoticeKind::CommandLine, OTHER_PID, QStringLiteral("a")});
    // Overwrites the first four bytes, the length in big-endian order, and leaves the rest as it
    // was.
    const auto withLength = [&valid](quint32 length) {
        QByteArray frame = valid;
        qToBigEndian(length, frame.data());
        return frame;
    };
    const auto withKind = [&valid](char kind) {
        QByteArray frame = valid;
        frame[4] = kind;
        return frame;
    };
    QTest::newRow("shorter than kind and sender") << withLength(8);
    // Far fewer bytes follow than announced. The length alone must condemn the frame; answering
    // Incomplete would have the receiver gather data for a notice it can never accept.
    QTest::newRow("longer than any notice") << withLength(64 * 1024 + 1);
    QTest::newRow("kind 0") << withKind(0);
    QTest::newRow("kind after the last") << withKind(6);
}

void TestInstanceNotices::malformedFramesAreRefused()
{
    QFETCH(QByteArray, frame);
    Notice notice;
    QCOMPARE(core::takeNotice(frame, notice), FrameStatus::Malformed);
}

void TestInstanceNotices::guardAnswersNotices_data()
{
    QTest::addColumn<Notice>("notice");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QByteArray>("signal"); // the one signal expected, or empty
    QTest::addColumn<QVariant>("argument");

    const qint64 self = QCoreApplication::applicationPid();
    const QString arguments = QStringLiteral("--open\r\na b\r\n");
    QTest::newRow("active query, active")
        << Notice{NoticeKind::ActiveQuery, OTHER_PID, {}} << true << true << QByteArray() << QVariant();
    QTest::newRow("active query, not active")
        << Notice{NoticeKind::ActiveQuery, OTHER_PID, {}} << false << false << QByteArray() << QVariant();
    QTest::newRow("command line from another instance")
        << Notice{NoticeKind::CommandLine, OTHER_PID, arguments} << true << true
        << QByteArray(SIGNAL(commandLineReceived(QString))) << QVariant(arguments);
    // The sender is this process's own number. The notice is still answered with true, but no
    // signal comes out.
    QTest::newRow("command line from itself is dropped")
        << Notice{NoticeKind::CommandLine, self, arguments} << true << true << QByteArray() << QVariant();
    QTest::newRow("request to come to the front") << Notice{NoticeKind::Activate, OTHER_PID, {}} << true << true
                                                  << QByteArray(SIGNAL(activationRequested())) << QVariant();
}

void TestInstanceNotices::guardAnswersNotices()
{
    QFETCH(Notice, notice);
    QFETCH(bool, active);
    QFETCH(bool, answer);
    QFETCH(QByteArray, signal);
    QFETCH(QVariant, argument);

    SingleInstanceGuard guard;
    QVERIFY(guard.isRegistered());
    guard.setActive(active);
    // Its own created notice comes first and is not what is tested here.
    QCoreApplication::processEvents();

    // Spies and names share their index, which the loop at the end relies on. SIGNAL() builds the
    // same text here and in the data rows, so the two can be compared.
    const QList<QByteArray> signalNames{SIGNAL(commandLineReceived(QString)), SIGNAL(activationRequested()),
                                        SIGNAL(instanceCreated(qint64)), SIGNAL(instanceDestroyed(qint64)),
                                        SIGNAL(rejected())};
    // Held by pointer because a QSignalSpy can be neither copied nor moved.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const QByteArray &name : signalNames)
        spies.push_back(std::make_unique<QSignalSpy>(&guard, name.constData()));

    QCOMPARE(sendFromElsewhere(notice), std::optional<bool>(answer));
    for (qsizetype i = 0; i < signalNames.size(); ++i) {
        // An empty name matches none of the five, so such a row expects silence from all of them.
        const bool expected = signalNames.at(i) == signal;
        QCOMPARE(spies.at(i)->size(), expected ? 1 : 0);
        if (expected && argument.isValid())
            QCOMPARE(spies.at(i)->at(0).at(0), argument);
    }
}

void TestInstanceNotices::guardLeavesTheListWhenDestroyed()
{
    const qint64 self = QCoreApplication::applicationPid();
    const QString socketPath = list().socketPath(self);
    {
        // The inner block destroys the guard, and that alone must take the entry off the list and
        // the socket file out of the folder.
        SingleInstanceGuard guard;
        QCOMPARE(guard.instances(), QList<qint64>({self}));
        QVERIFY(QFile::exists(socketPath));
    }
    QCOMPARE(list().pids(), QList<qint64>());
    QVERIFY(!QFile::exists(socketPath));
}

void TestInstanceNotices::checkDecides_data()
{
    QTest::addColumn<EarlierInstance>("earlier");
    QTest::addColumn<bool>("active");
    QTest::addColumn<int>("maxInstances");
    QTest::addColumn<InstanceCheck>("expected");

    QTest::newRow("first instance") << EarlierInstance::None << true << 1 << InstanceCheck::Primary;
    // Silence counts as yes: an instance that runs but cannot be asked still uses up the one
    // place.
    QTest::newRow("earlier instance not listening counts as active")
        << EarlierInstance::NotListening << true << 1 << InstanceCheck::Rejected;
    QTest::newRow("earlier instance never answering counts as active")
        << EarlierInstance::NeverAnswering << true << 1 << InstanceCheck::Rejected;
    QTest::newRow("guard not active") << EarlierInstance::NotListening << false << 1 << InstanceCheck::Primary;
    QTest::newRow("no limit") << EarlierInstance::NotListening << true << 0 << InstanceCheck::Primary;
    // The earlier instance and this one make two, which the limit still admits.
    QTest::newRow("two allowed") << EarlierInstance::NotListening << true << 2 << InstanceCheck::Primary;
}

void TestInstanceNotices::checkDecides()
{
    QFETCH(EarlierInstance, earlier);
    QFETCH(bool, active);
    QFETCH(int, maxInstances);
    QFETCH(InstanceCheck, expected);

    // The earlier instance: a running process registered before this one.
    QList<qint64> before;
    QLocalServer silent;
    if (earlier != EarlierInstance::None) {
        m_earlier = std::make_unique<QProcess>();
        m_earlier->start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(m_earlier->waitForStarted());
        before = list().add(m_earlier->processId());
        // Connections get through, but nobody ever reads them.
        if (earlier == EarlierInstance::NeverAnswering)
            QVERIFY(silent.listen(list().socketPath(m_earlier->processId())));
    }

    const qint64 self = QCoreApplication::applicationPid();
    // The constructor registers this process behind the earlier one; check() decides afterwards,
    // so the limit and the active state have to be set in between.
    SingleInstanceGuard guard;
    guard.setActive(active);
    guard.setMaxInstances(maxInstances);
    QSignalSpy rejected(&guard, &SingleInstanceGuard::rejected);
    QSignalSpy commandLines(&guard, &SingleInstanceGuard::commandLineReceived);

    QCOMPARE(guard.check(), expected);
    const bool wasRejected = expected == InstanceCheck::Rejected;
    QCOMPARE(rejected.size(), wasRejected ? 1 : 0);
    // A rejected start also sent its arguments to itself, and dropped them.
    QCOMPARE(commandLines.size(), 0);
    // Being turned away takes the process off the list at once, while the guard still exists.
    // Otherwise the next start would count it.
    QCOMPARE(guard.isRegistered(), !wasRejected);
    QCOMPARE(list().pids(), wasRejected ? before : before + QList<qint64>({self}));
    QCOMPARE(QFile::exists(list().socketPath(self)), !wasRejected);
}

QTEST_GUILESS_MAIN(TestInstanceNotices)
#include "tst_instancenotices.moc"
