// pellar-ctl watch in the private network: every unit message in JSON, none
// lost or out of order, the same for people, and its end when its output
// can no longer be written.

#include "CtlPrograms.h"
#include "CtlRun.h"
#include "CtlWatcher.h"
#include "TestBytes.h"
#include "UdpPeer.h"
#include "UnitSimProcess.h"
#include "core/message/UnitMessage.h"

#include <signal.h>
#include <unistd.h>

#include <QJsonArray>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

// All but the last test run the program through Watcher, which collects its output lines and
// errors; the last one needs a shell pipe and builds it itself. The units' messages come from a
// plain UDP socket or from the simulator.
class TestCtlWatch final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void watchJsonCarriesEveryMessage();
    void watchForPeople();
    void watchEndsWhenOutputFails_data();
    void watchEndsWhenOutputFails();
    void watchEndsQuietlyOnAClosedPipe();
};

void TestCtlWatch::initTestCase()
{
    verifyCtlAndSimulatorBuilt();
}

void TestCtlWatch::watchJsonCarriesEveryMessage()
{
    // The hex text is used twice, as the datagram to send and as the "bytes" expected back, so it
    // has to be written as watch prints it: upper-case pairs with one space between.
    struct Message {
        const char *hex;
        int code;
        const char *name;
        const char *value; // as JSON text
    };
    // The rows hold the less plain cases. Flag byte 05 reads as off but keeps its raw value; the
    // name bytes FC and DF come out as UTF-8 and the closing 00 is left out; a query and the
    // unknown code 57 (hex 39) have the value null.
    const Message messages[] = {
        {"7B C8 7D 55 4E 49 54 2D 31", 200, "DISCOVER", R"("UNIT-1")"},
        {"7B 01 7D 01", 1, "DHCP", R"({"on":true,"raw":1})"},
        {"7B 02 7D 05", 2, "NTP", R"({"on":false,"raw":5})"},
        {"7B 03 7D 47 72 FC DF 00", 3, "HOSTNAME", "\"Gr\xC3\xBC\xC3\x9F\""},
        {"7B 0A 7D 0A 00 01 FE", 10, "GATEWAY", R"("10.0.1.254")"},
        {"7B 0D 7D AB CD EF 01 02 03", 13, "MAC", R"("AB-CD-EF-01-02-03")"},
        {"7B 65 7D", 101, "QUERY DHCP", "null"},
        {"7B 39 7D 01", 57, "CODE 57", "null"},
    };
    // Then a run of IP messages that count, to see that none is lost or
    // out of order, in bursts the socket's buffer holds.
    constexpr int COUNTED = 1000;
    // COUNTED has to be a multiple of this, as the sending loop below sends whole bursts: 1050
    // would send 1100 messages and fail the count at the end.
    constexpr int BURST = 100;
    Watcher watcher({"--json"});
    // A datagram to a port that nobody has bound is lost, so nothing is sent before this holds.
    QTRY_VERIFY(watcher.listening());
    const UdpPeer sender("127.0.0.7");
    for (const Message &message : messages)
        sender.sendTo("127.0.0.1", core::LISTEN_PORT, hexBytes(message.hex));
    sender.sendTo("127.0.0.1", core::LISTEN_PORT, hexBytes("41 42 43")); // no unit message
    // The inner loop does the counting up. The number goes into the last two address bytes, high
    // byte first: message 258 carries 01 02 and is shown as 10.0.1.2.
    for (int sent = 0; sent < COUNTED;) {
        for (const int end = sent + BURST; sent < end; ++sent)
            sender.sendTo("127.0.0.1", core::LISTEN_PORT,
                          ByteVector{0x7B, 0x0C, 0x7D, 10, 0, std::uint8_t(sent >> 8), std::uint8_t(sent)});
        // Waiting for the lines of one burst before sending the next keeps at most 100 messages
        // under way. The datagram that is no unit message adds no line, so the sum is the eight
        // messages above plus those sent.
        QTRY_COMPARE(watcher.lines().size(), qsizetype(std::size(messages)) + sent);
    }

    QCOMPARE(watcher.stop(SIGTERM), 0);
    const QList<QByteArray> lines = watcher.lines();
    QCOMPARE(lines.size(), qsizetype(std::size(messages)) + COUNTED);
    // Milliseconds and a numeric offset from UTC are both required; a time that ends in Z does not
    // match.
    const QRegularExpression localTime(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}[+-]\d\d:\d\d$)"));
    for (qsizetype index = 0; index < lines.size(); ++index) {
        QJsonParseError error;
        const QJsonObject line = QJsonDocument::fromJson(lines[index], &error).object();
        QVERIFY2(error.error == QJsonParseError::NoError, lines[index].constData());
        QVERIFY2(localTime.match(line.value("time").toString()).hasMatch(), lines[index].constData());
        QCOMPARE(line.value("from").toString(), QStringLiteral("127.0.0.7"));
        QCOMPARE(line.value("port").toInt(), int(sender.port()));
        QCOMPARE(line.value("interface").toString(), QStringLiteral("lo"));
        if (index < qsizetype(std::size(messages))) {
            const Message &message = messages[index];
            QCOMPARE(line.value("bytes").toString(), QString::fromLatin1(message.hex));
            QCOMPARE(line.value("code").toInt(), message.code);
            QCOMPARE(line.value("name").toString(), QString::fromLatin1(message.name));
            // QJsonDocument takes an array or an object at the top level, so the bare value is
            // wrapped in brackets: null is parsed as [null] and taken out again. A line without
            // the "value" key would give undefined, which does not equal null.
            const QJsonValue value = QJsonDocument::fromJson(QByteArray("[") + message.value + "]").array().first();
            QCOMPARE(line.value("value"), value);
        } else {
            const int count = int(index) - int(std::size(messages));
            QCOMPARE(line.value("value").toString(), QStringLiteral("10.0.%1.%2").arg(count >> 8).arg(count & 0xFF));
        }
    }
    // The error output has to be one JSON object and nothing else; with other text around it the
    // parsing fails and the message count reads 0.
    const QJsonObject summary = QJsonDocument::fromJson(watcher.errors()).object();
    QCOMPARE(summary.value("messages").toInt(), lines.size());
    QCOMPARE(summary.value("ignored").toInt(), 1);
    QCOMPARE(summary.value("dropped").toInt(), 0);
    QCOMPARE(summary.value("socket_dropped").toInt(), 0);
    QCOMPARE(summary.value("queue_dropped").toInt(), 0);
}

void TestCtlWatch::watchForPeople()
{
    UnitSimProcess sim;
    QVERIFY(sim.start({"--units", "2", "--names", "CAM-A,CAM-B"}));
    Watcher watcher({});
    QTRY_VERIFY(watcher.listening());
    const UdpPeer program;
    // The broadcast brings an answer from both units and the netmask query one more, hence the
    // three lines waited for.
    program.sendTo("255.255.255.255", core::UNIT_PORT, hexBytes("7B C8 7D"));
    program.sendTo("127.0.0.3", core::UNIT_PORT, hexBytes("7B 6F 7D")); // its netmask
    QTRY_COMPARE(watcher.lines().size(), 3);

    QCOMPARE(watcher.stop(SIGINT), 0);
    QStringList lines;
    // Cuts at the first space, after the time. Two spaces follow the time, so the expected lines
    // below begin with one.
    for (const QByteArray &line : watcher.lines())
        lines << QString::fromUtf8(line).section(u' ', 1); // without the time
    // The order in which the two units answer is not fixed.
    lines.sort();
    QCOMPARE(lines, (QStringList{" 127.0.0.2:33334        lo        DISCOVER    \"CAM-A\"",
                                 " 127.0.0.3:33334        lo        DISCOVER    \"CAM-B\"",
                                 " 127.0.0.3:33334        lo        NETMASK     255.0.0.0"}));
    QVERIFY2(watcher.errors().contains("3 messages shown, 0 other datagrams ignored; 0 messages dropped"),
             "no summary");
}

void TestCtlWatch::watchEndsWhenOutputFails_data()
{
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("complaint");

    // The words after "write error: " are the C library's texts for ENOSPC, which writing to
    // /dev/full gives, and EBADF, from a descriptor that is closed.
    QTest::newRow("full") << false << "pellar-ctl: write error: No space left on device\n";
    QTest::newRow("closed") << true << "pellar-ctl: write error: Bad file descriptor\n";
}

// Nobody reads what comes next: watch ends by itself at the first line it
// cannot write, where it used to go on for ever.
void TestCtlWatch::watchEndsWhenOutputFails()
{
    QFETCH(bool, closed);
    QFETCH(QString, complaint);
    // The modifier runs in the child between fork and exec, after QProcess has set up the output,
    // so the program starts with no standard output at all.
    Watcher watcher({}, [closed](QProcess &process) {
        if (closed)
            process.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
        else
            process.setStandardOutputFile(QStringLiteral("/dev/full"));
    });
    QTRY_VERIFY(watcher.listening());

    UdpPeer("127.0.0.7").sendTo("127.0.0.1", core::LISTEN_PORT, hexBytes("7B C8 7D 55 4E 49 54 2D 31"));

    QCOMPARE(watcher.waitForEnd(), 1);
    // Compared as a whole: the complaint comes once, with no summary after it.
    QCOMPARE(QString::fromUtf8(watcher.errors()), complaint);
}

// With the default SIGPIPE, a reader that has had enough ends watch
// without a word, as it ends any other filter.
void TestCtlWatch::watchEndsQuietlyOnAClosedPipe()
{
    QProcess pipeline;
    // A group of its own, so that a failing run leaves no watch behind.
    pipeline.setChildProcessModifier([] { ::setsid(); });
    // The argument after the script becomes $0, so the program's path needs no quoting inside the
    // script text.
    pipeline.start(QStringLiteral("sh"), {"-c", R"("$0" watch | head -n 1)", ctlPath()});
    QVERIFY(pipeline.waitForStarted());
    // After setsid the shell's process id is also its group's id, and the negative number reaches
    // watch and head as well. The state has to be asked first: processId() is 0 once the shell has
    // ended, and a kill of 0 would hit the test's own group.
    const auto endGroup = qScopeGuard([&pipeline] {
        if (pipeline.state() != QProcess::NotRunning)
            ::kill(-pid_t(pipeline.processId()), SIGKILL);
    });
    QTRY_VERIFY(listenPortBound(pipeline.processId()));
    const UdpPeer sender("127.0.0.7");
    // One message is not enough: the first line lets head finish, and it takes a later write into
    // the closed pipe to end watch. So a message goes out every 10 ms or so until the shell is
    // done.
    while (!pipeline.waitForFinished(10))
        sender.sendTo("127.0.0.1", core::LISTEN_PORT, hexBytes("7B C8 7D 55 4E 49 54 2D 31"));

    // The shell reports the status of the last command in the pipe, head, so the signal that ends
    // watch does not show here.
    QCOMPARE(pipeline.exitCode(), 0);
    QCOMPARE(pipeline.readAllStandardOutput().count('\n'), 1);
    QCOMPARE(pipeline.readAllStandardError(), QByteArray());
}

QTEST_GUILESS_MAIN(TestCtlWatch)
#include "tst_ctlwatch.moc"
