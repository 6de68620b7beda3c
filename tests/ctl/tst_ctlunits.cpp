// The real pellar-ctl against simulated units in the private network: it
// lists, reads, sets and watches them as a script would, and every message
// it sends is checked where the units receive it.

#include "CsvReader.h"
#include "CtlPrograms.h"
#include "CtlRun.h"
#include "SocketTrace.h"
#include "TestBytes.h"
#include "UdpPeer.h"
#include "UnitPortListener.h"
#include "UnitSimProcess.h"
#include "core/session/UnitSettings.h"
#include "core/text/Utf8.h"

#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <optional>

namespace {

using Change = std::function<void(core::UnitSettings &)>;

const QString BIND_TEXT
    = QStringLiteral("Socket konnte nicht gebunden werden. Adresse und Port werden bereits benutzt.");
// What the simulator's log gives as the destination of a broadcast. A message sent to one unit is
// logged under that unit's label instead, such as UNIT-2, so the two can be told apart.
const QString BROADCAST_TEXT = QStringLiteral("255.255.255.255");
// The codes of the seven setting messages, as the simulator's log shows them.
const QSet<QString> SETTING_CODES{"01", "02", "03", "0A", "0B", "0C", "0E"};
// Sent 100 ms apart; the simulator stamps them after its own scheduling.
constexpr int SETTING_GAP_LOWER_BOUND_MS = 90;
// Used for the JSON of a reading and for the state file alike. The order counts too: the rows in
// which no item is answered compare the list of unanswered items with this one, place by place.
const QStringList ITEM_KEYS{"dhcp", "ntp", "hostname", "ip", "netmask", "gateway", "ntp_server", "mac"};

// Unit k of the simulator as it starts (see unit-sim --help).
core::UnitSettings startSettings(int unit)
{
    // The last octet is one above the unit's number, so unit 2 answers at 127.0.0.3.
    // setChangesOnlyWhatIsGiven applies its change to this start to get what the unit should hold
    // afterwards.
    core::UnitSettings settings;
    settings.dhcp = false;
    settings.ntp = true;
    settings.hostName = "unit" + std::to_string(unit);
    settings.ip = {127, 0, 0, std::uint8_t(unit + 1)};
    settings.netmask = {255, 0, 0, 0};
    settings.gateway = {127, 0, 0, 1};
    settings.ntpServer = {127, 0, 0, 1};
    return settings;
}

// One unit's keys from the state file, without the "unit<k>." prefix.
QHash<QString, QString> unitState(const UnitSimProcess &sim, int unit)
{
    QHash<QString, QString> state;
    // The dot belongs to the prefix, so unit 1 does not pick up the keys of a unit 10.
    const QString prefix = QStringLiteral("unit%1.").arg(unit);
    const QHash<QString, QString> all = sim.state();
    for (auto entry = all.begin(); entry != all.end(); ++entry)
        if (entry.key().startsWith(prefix))
            state.insert(entry.key().mid(prefix.size()), entry.value());
    return state;
}

// A JSON value of a reading as the state file writes it.
QString stateText(const QJsonValue &value)
{
    // DHCP and NTP come as objects with the flag and its raw byte, the other items as texts. A
    // null, which stands for an item without an answer, would give an empty text.
    if (value.isObject())
        return value.toObject().value(QStringLiteral("on")).toBool() ? QStringLiteral("on") : QStringLiteral("off");
    return value.toString();
}

// Eight-bit text as the state file writes it: \xNN outside printable ASCII.
QString stateEscaped(const core::Text8 &text)
{
    QString escaped;
    for (const char character : text) {
        // Taken as unsigned, since a plain char may be signed and 0xFC would then be written as a
        // negative number. As it is, 0xFC becomes \xFC and a line feed \x0A.
        const auto byte = static_cast<unsigned char>(character);
        if (byte < 0x20 || byte > 0x7E || character == '\\' || character == '"')
            escaped += QStringLiteral("\\x") + QString::number(byte, 16).rightJustified(2, u'0').toUpper();
        else
            escaped += QLatin1Char(character);
    }
    return escaped;
}

// The setting messages among what the simulator received, in order.
QList<Received> settingMessages(const QList<Received> &received)
{
    // The code is the second byte, so a message that begins 7B 0C 7D stays in, while a query such
    // as 7B 6F 7D and the discovery with C8 fall out.
    QList<Received> settings;
    for (const Received &datagram : received)
        if (SETTING_CODES.contains(datagram.hex.section(u' ', 1, 1)))
            settings << datagram;
    return settings;
}

// What the simulator received, once it has ended.
QList<Received> receivedUntilStopped(UnitSimProcess &sim)
{
    // The state file can still be read after this, so a test may first collect the messages and
    // then look at what the units hold.
    sim.stop();
    return sim.received();
}

// A unit name anyone on the LAN may send (at most 12 bytes; a NUL ends it),
// and what reaches a terminal and a spreadsheet of it.
struct HostileName {
    QByteArray sent;
    QByteArray shown; // on a terminal, UTF-8
    QString cell;     // the CSV cell: controls blanked, formulas guarded
};

// \x9B and 31mred are separate literals because a hex escape takes all the hex digits that follow
// it. The name with a NUL inside is given its length, 8, as QByteArray would otherwise stop at the
// NUL. In a cell the guard looks past blanks, and a control is a blank by then: a tab before =1+2
// becomes a quote, a blank and =1+2.
const HostileName HOSTILE_NAMES[] = {
    {"\x1B[2J\x1B]0;x\x07", "\\x1b[2J\\x1b]0;x\\x07", " [2J ]0;x "},
    {"ring\x07\x07", "ring\\x07\\x07", "ring  "},
    {"\x9B"
     "31mred",
     "\\x9b31mred", " 31mred"},
    {QByteArray("cut\0\x1B[2J", 8), "cut", "cut"},
    {"a\nb", "a\\x0ab", "a b"},
    {"\t=1+2", "\\x09=1+2", "' =1+2"},
    {"\r+1", "\\x0d+1", "' +1"},
    {"=1+2", "=1+2", "'=1+2"},
    {"-2+3", "-2+3", "'-2+3"},
    {"@SUM(A1)", "@SUM(A1)", "'@SUM(A1)"},
    {" =1+2", " =1+2", "' =1+2"},
};
constexpr qsizetype HOSTILE_COUNT = qsizetype(std::size(HOSTILE_NAMES));

// Each name answers from an address of its own: 127.0.0.20 and on.
QString hostileAddress(qsizetype index)
{
    return QStringLiteral("127.0.0.%1").arg(20 + index);
}

// The name as JSON carries it: the unit's bytes up to a NUL, Latin-1.
QString hostileJsonName(const HostileName &name)
{
    // A name without a NUL gives -1 and is taken whole. The name that begins with "cut" has its
    // NUL at 3, so the escape sequence behind it is left out.
    const qsizetype nul = name.sent.indexOf('\0');
    return QString::fromLatin1(nul < 0 ? name.sent : name.sent.left(nul));
}

void sendHostileAnswers()
{
    for (qsizetype index = 0; index < HOSTILE_COUNT; ++index) {
        // A socket for each name, bound to that name's address, so that the receiver sees eleven
        // units and not one that answers eleven times.
        const UdpPeer unit(hostileAddress(index).toStdString());
        ByteVector answer = hexBytes("7B C8 7D");
        // Copied by iterators, so the NUL inside one of the names and the bytes after it are sent
        // as well.
        answer.insert(answer.end(), HOSTILE_NAMES[index].sent.begin(), HOSTILE_NAMES[index].sent.end());
        unit.sendTo("127.0.0.1", core::LISTEN_PORT, answer);
    }
}

// Empty when the output is UTF-8 without a control character other than its
// line ends (CRLF for CSV); else the first offender.
QString controlIn(const QByteArray &output, bool crlf)
{
    // Checked on the bytes first: decoding puts a replacement character for a broken sequence, and
    // after that the broken bytes could no longer be found.
    if (!core::isValidUtf8(std::string_view(output.constData(), std::size_t(output.size()))))
        return QStringLiteral("not UTF-8");
    const QString text = QString::fromUtf8(output);
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t character = text[at].unicode();
        // For CSV a line feed counts as a line end only after a carriage return, and a carriage
        // return is let through only before a line feed, so either of them alone is an offender.
        // In the other formats a carriage return is always one.
        const bool lineEnd = character == u'\n' && (!crlf || (at > 0 && text[at - 1] == u'\r'));
        const bool crlfStart = crlf && character == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n';
        // The second range takes in DEL and the C1 controls. U+009B is among them, which a
        // terminal may obey just like ESC and a bracket.
        const bool control = character < 0x20 || (character >= 0x7F && character <= 0x9F);
        if (control && !lineEnd && !crlfStart)
            return QStringLiteral("U+%1 at %2 in\n").arg(int(character), 4, 16, QLatin1Char('0')).arg(at)
                   + QString::fromUtf8(output);
    }
    return {};
}

// The line that begins with the address (followed by a blank or a colon).
QByteArray lineOf(const QList<QByteArray> &lines, const QString &address)
{
    for (const QByteArray &line : lines) {
        const QByteArray start = line.simplified();
        for (const char after : {' ', ':'})
            if (start.startsWith(address.toLatin1() + after) || line.contains(' ' + address.toLatin1() + after))
                return line;
    }
    return {};
}

// Whether port 33333 is bound in the network the process sees.
bool listenPortBound(qint64 pid)
{
    // 33333 is 8235 in the table's hex. The table belongs to the network namespace and not to the
    // one process, so the pid may also be that of a parent, such as the shell in
    // watchEndsQuietlyOnAClosedPipe.
    QFile table(QStringLiteral("/proc/%1/net/udp").arg(pid));
    return table.open(QIODevice::ReadOnly) && table.readAll().contains(":8235 ");
}

// A process name as anyone may choose one, for the time of a test.
class ProcessName final
{
public:
    // PR_SET_NAME names the calling thread. The tests run in the main thread, whose name /proc
    // gives as the process's, so pellar-ctl finds it when it looks for who holds the port. The
    // kernel keeps 15 bytes and cuts off the rest.
    explicit ProcessName(const char *name)
    {
        ::prctl(PR_GET_NAME, m_saved);
        ::prctl(PR_SET_NAME, name);
    }
    ~ProcessName() { ::prctl(PR_SET_NAME, m_saved); }
    // A copy would put the saved name back at its own end, while the first object still counted on
    // the new one.
    ProcessName(const ProcessName &) = delete;
    ProcessName &operator=(const ProcessName &) = delete;

private:
    char m_saved[17] = {}; // the kernel's 16, and an end
};

// pellar-ctl watch running in the background.
class Watcher final
{
public:
    using SetUp = std::function<void(QProcess &)>;
    // setUp gets the process before the start, because a redirected output and a child process
    // modifier have an effect only on a process not yet started. The constructor does not wait for
    // watch to be ready; a test polls listening() before it sends.
    explicit Watcher(const QStringList &arguments, const SetUp &setUp = {})
    {
        if (setUp)
            setUp(m_process);
        m_process.start(ctlPath(), QStringList{"watch"} + arguments);
    }
    ~Watcher()
    {
        // A test that fails half way returns early, with watch still running. Killed and waited
        // for, watch has given up port 33333 before the next test needs it.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    bool listening() { return listenPortBound(m_process.processId()); }
    QList<QByteArray> lines()
    {
        // Takes what has arrived without waiting and adds it to all that came before, so each call
        // gives the lines from the first on. New output comes in while the event loop turns, as it
        // does in QTRY_COMPARE, or during the wait for the end.
        m_output += m_process.readAllStandardOutput();
        QList<QByteArray> lines = m_output.split('\n');
        lines.removeLast(); // after the last line break: an unfinished line, or nothing
        return lines;
    }
    // Signals it and waits for its end: the exit code, -1 when it did not end.
    int stop(int signal)
    {
        ::kill(pid_t(m_process.processId()), signal);
        // The wait also takes in the rest of the output, so lines() called afterwards has watch's
        // last lines. If the signal kills watch instead of letting it end in order, that is no
        // normal exit and gives -1 as well.
        if (!m_process.waitForFinished(CTL_WAIT_MS) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }
    // Takes the text out of the process: a second call gives only what came since the first.
    QByteArray errors() { return m_process.readAllStandardError(); }
    // Waits for an end it came to by itself: the exit code, -1 when it did
    // not end or crashed.
    int waitForEnd()
    {
        if (!m_process.waitForFinished(CTL_WAIT_MS) || m_process.exitStatus() != QProcess::NormalExit)
            return -1;
        return m_process.exitCode();
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

} // namespace

// Lets a std::function be a column of test data, as setChangesOnlyWhatIsGiven needs it.
Q_DECLARE_METATYPE(Change)

class TestCtlUnits final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void discoverListsEachUnitOnce_data();
    void discoverListsEachUnitOnce();
    void discoverWithoutUnits();
    void getReadsWhatTheUnitHolds_data();
    void getReadsWhatTheUnitHolds();
    void getTakesAnswersFromTheUnitOnly();
    void setChangesOnlyWhatIsGiven_data();
    void setChangesOnlyWhatIsGiven();
    void setRefusesAfterAnIncompleteReading_data();
    void setRefusesAfterAnIncompleteReading();
    void verification_data();
    void verification();
    void sentButNotVerified_data();
    void sentButNotVerified();
    void sendingStopsPartWay();
    void watchJsonCarriesEveryMessage();
    void watchForPeople();
    void heldPortIsASocketFailure_data();
    void heldPortIsASocketFailure();
    void doctor_data();
    void doctor();
    void hostileNamesStayInert_data();
    void hostileNamesStayInert();
    void unwritableOutputFails_data();
    void unwritableOutputFails();
    void watchEndsWhenOutputFails_data();
    void watchEndsWhenOutputFails();
    void watchEndsQuietlyOnAClosedPipe();
    void dualStackHolderNamedSafely();
    void doctorShowsAHostileInterfaceName();
};

void TestCtlUnits::initTestCase()
{
    verifyCtlAndSimulatorBuilt();
}

void TestCtlUnits::discoverListsEachUnitOnce_data()
{
    QTest::addColumn<QString>("format");

    QTest::newRow("for people") << QString();
    QTest::newRow("JSON") << "--json";
    QTest::newRow("CSV") << "--csv";
}

void TestCtlUnits::discoverListsEachUnitOnce()
{
    QFETCH(QString, format);
    UnitSimProcess sim;
    QVERIFY(sim.start({"--units", "5"}));
    QStringList arguments{"discover", "--wait", "0.5"};
    if (!format.isEmpty())
        arguments << format;

    const CtlResult result = runCtl(arguments);

    QVERIFY2(result.exitCode == 0, result.said());
    // "address port interface name" per listed unit.
    QStringList listed;
    // Each format is brought to the same text, so that one expected list serves all three. The
    // order is part of the comparison, and a unit listed twice would make the list too long.
    if (format == QLatin1String("--json")) {
        for (const QJsonValue &unit : result.json().value(QStringLiteral("units")).toArray()) {
            const QJsonObject fields = unit.toObject();
            listed << QStringList{fields.value("address").toString(),
                                  QString::number(fields.value("source_port").toInt()),
                                  fields.value("interface").toString(), fields.value("name").toString()}
                          .join(u' ');
        }
    } else {
        const QList<QByteArray> lines = result.output.split('\n');
        // CSV ends its lines with CRLF, so after the split at the line feed its header keeps a
        // carriage return.
        const QByteArray header
            = format.isEmpty() ? "ADDRESS    PORT   INTERFACE  NAME" : "address,source_port,interface,name\r";
        QCOMPARE(lines.first(), header);
        // The first element is the header and the last the empty rest after the final line break.
        // With five units the split gives seven elements, and mid(1, 5) leaves the units.
        for (const QByteArray &line : lines.mid(1, lines.size() - 2))
            listed << QString::fromUtf8(format.isEmpty() ? line.simplified() : line.trimmed().replace(',', ' '));
        QCOMPARE(lines.last(), QByteArray());
    }
    QCOMPARE(listed, (QStringList{"127.0.0.2 33334 lo UNIT-1", "127.0.0.3 33334 lo UNIT-2", "127.0.0.4 33334 lo UNIT-3",
                                  "127.0.0.5 33334 lo UNIT-4", "127.0.0.6 33334 lo UNIT-5"}));
}

void TestCtlUnits::discoverWithoutUnits()
{
    // Finding no unit has an exit code of its own, 3. The JSON document is still asked for its
    // list, and the explanation goes to standard error, where it does not disturb a script that
    // parses the output.
    const CtlResult result = runCtl({"discover", "--wait", "0.2", "--json"});
    QCOMPARE(result.exitCode, 3);
    QCOMPARE(result.json().value(QStringLiteral("units")).toArray().size(), 0);
    QVERIFY2(result.errors.contains("no unit answered"), result.said());
}

void TestCtlUnits::getReadsWhatTheUnitHolds_data()
{
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("unanswered");

    QTest::newRow("every item") << QStringList{"--units", "3"} << "127.0.0.3" << 0 << QStringList{};
    // A reading with gaps still ends with 0. The two rows in which no item at all is answered give
    // 3.
    QTest::newRow("the NTP server left unanswered")
        << QStringList{"--units", "3", "--unanswered", "2:ntp-server"} << "127.0.0.3" << 0 << QStringList{"ntp_server"};
    QTest::newRow("host name and MAC left unanswered")
        << QStringList{"--unanswered", "1:mac", "--unanswered", "1:hostname"} << "127.0.0.2" << 0
        << QStringList{"hostname", "mac"};
    QTest::newRow("a silent unit") << QStringList{"--units", "2", "--silent", "2"} << "127.0.0.3" << 3 << ITEM_KEYS;
    QTest::newRow("no unit there") << QStringList{"--units", "1"} << "127.0.0.9" << 3 << ITEM_KEYS;
}

void TestCtlUnits::getReadsWhatTheUnitHolds()
{
    QFETCH(QStringList, simulator);
    QFETCH(QString, address);
    QFETCH(int, exitCode);
    QFETCH(QStringList, unanswered);
    UnitSimProcess sim;
    QVERIFY(sim.startWithStateFile(simulator));
    const int unit = address.section(u'.', 3).toInt() - 1;

    const CtlResult json = runCtl({"get", address, "--json"});
    const CtlResult people = runCtl({"get", address});

    QVERIFY2(json.exitCode == exitCode, json.said());
    QVERIFY2(people.exitCode == exitCode, people.said());
    const QJsonObject reading = json.json();
    QCOMPARE(reading.value("address").toString(), address);
    QCOMPARE(texts(reading.value("unanswered").toArray()), unanswered);
    const QJsonObject settings = reading.value("settings").toObject();
    // An unanswered item keeps its key and holds null, so a script finds the same eight keys in a
    // full reading and in one with gaps.
    QCOMPARE(settings.keys().size(), ITEM_KEYS.size());
    const QHash<QString, QString> state = unitState(sim, unit);
    for (const QString &key : ITEM_KEYS) {
        if (unanswered.contains(key))
            QVERIFY2(settings.value(key).isNull(), qPrintable(key));
        else
            QCOMPARE(stateText(settings.value(key)), state.value(key));
    }
    QCOMPARE(people.output.count("(no answer)"), unanswered.size());
}

void TestCtlUnits::getTakesAnswersFromTheUnitOnly()
{
    UnitSimProcess sim;
    QVERIFY(sim.start({"--units", "2"}));
    // Another sender answers all the while, as a unit that is not asked.
    const UdpPeer stranger("127.0.0.50");
    const std::vector<ByteVector> falseAnswers{hexBytes("7B 03 7D 69 6E 74 72 75 64 65 72 00"),
                                               hexBytes("7B 0C 7D 0A 09 09 09"), hexBytes("7B 01 7D 01")};
    QProcess ctl;
    ctl.start(ctlPath(), {"get", "127.0.0.3", "--json"});
    QVERIFY(ctl.waitForStarted());
    // Each pass waits at most 10 ms and then sends all three again, so that false answers can
    // arrive before, between and after the true ones for as long as pellar-ctl runs.
    while (!ctl.waitForFinished(10))
        for (const ByteVector &answer : falseAnswers)
            stranger.sendTo("127.0.0.1", core::LISTEN_PORT, answer);

    QCOMPARE(ctl.exitCode(), 0);
    const QJsonObject settings
        = QJsonDocument::fromJson(ctl.readAllStandardOutput()).object().value("settings").toObject();
    QCOMPARE(settings.value("hostname").toString(), QStringLiteral("unit2"));
    QCOMPARE(settings.value("ip").toString(), QStringLiteral("127.0.0.3"));
    QCOMPARE(stateText(settings.value("dhcp")), QStringLiteral("off"));
}

void TestCtlUnits::setChangesOnlyWhatIsGiven_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<Change>("change");
    // The messages written out, so that a fault in the core's builder, which
    // makes the expected messages of the other rows, cannot pass unseen.
    QTest::addColumn<QStringList>("literally");

    // One option, yet seven messages: the other six carry what the unit was read to hold, such as
    // 7B 0C 7D 7F 00 00 03 for its address 127.0.0.3.
    QTest::newRow("host name") << QStringList{"--hostname", "newname"}
                               << Change([](core::UnitSettings &s) { s.hostName = "newname"; })
                               << QStringList{"7B 01 7D 00",
                                              "7B 02 7D 01",
                                              "7B 03 7D 6E 65 77 6E 61 6D 65 00",
                                              "7B 0A 7D 7F 00 00 01",
                                              "7B 0B 7D FF 00 00 00",
                                              "7B 0C 7D 7F 00 00 03",
                                              "7B 0E 7D 7F 00 00 01"};
    QTest::newRow("NTP off") << QStringList{"--ntp", "off"} << Change([](core::UnitSettings &s) { s.ntp = false; })
                             << QStringList{};
    QTest::newRow("netmask and gateway") << QStringList{"--netmask", "255.255.0.0", "--gateway", "127.0.0.9"}
                                         << Change([](core::UnitSettings &s) {
                                                s.netmask = {255, 255, 0, 0};
                                                s.gateway = {127, 0, 0, 9};
                                            })
                                         << QStringList{};
    QTest::newRow("a Latin-1 host name") << QStringList{"--hostname", QString::fromUtf8("Grüße")}
                                         << Change([](core::UnitSettings &s) {
                                                // Two literals, because \xDF followed by e would be
                                                // read as one longer escape. The name is Latin-1
                                                // here, one byte a letter: 0xFC and 0xDF for the two
                                                // letters outside ASCII.
                                                s.hostName = "Gr\xFC\xDF"
                                                             "e";
                                            })
                                         << QStringList{};
    QTest::newRow("DHCP on, sent to the unit")
        << QStringList{"--dhcp", "on"} << Change([](core::UnitSettings &s) { s.dhcp = true; }) << QStringList{};
}

void TestCtlUnits::setChangesOnlyWhatIsGiven()
{
    QFETCH(QStringList, options);
    QFETCH(Change, change);
    QFETCH(QStringList, literally);
    UnitSimProcess sim;
    QVERIFY(sim.startWithStateFile({"--units", "3"}));
    const QHash<QString, QString> before1 = unitState(sim, 1);
    const QHash<QString, QString> before3 = unitState(sim, 3);
    // Built from the known start and not from what pellar-ctl read, so a wrong reading shows as a
    // wrong message even for an item that was not to change.
    core::UnitSettings expected = startSettings(2);
    change(expected);

    const TracedCtl traced = runCtlTraced(QStringList{"set", "127.0.0.3"} + options);
    const CtlResult &result = traced.ctl;

    QVERIFY2(result.exitCode == 0, result.said());
    const QList<Received> received = receivedUntilStopped(sim);
    const QList<Received> settings = settingMessages(received);
    // The dialog sends the same for the same change: the core's seven messages.
    QStringList wanted, got, destinations, wantedDestinations;
    // The builder gives the destination as well as the bytes, so a setting that went out as a
    // broadcast instead of to the unit fails even when its bytes are right.
    for (const core::SettingMessage &message : core::settingMessages(expected)) {
        wanted << QString::fromLatin1(toHex(message.bytes));
        wantedDestinations << (message.destination == core::Destination::Target ? "UNIT-2" : BROADCAST_TEXT);
    }
    for (const Received &datagram : settings) {
        got << datagram.hex;
        destinations << datagram.to;
    }
    QCOMPARE(got, wanted);
    if (!literally.isEmpty())
        QCOMPARE(got, literally);
    QCOMPARE(destinations, wantedDestinations);
    // A new socket for each.
    const std::vector<TracedSend> tracedSent = tracedSettings(traced);
    // Without this count the loop below could pass by checking too few sends, or none.
    QCOMPARE(tracedSent.size(), std::size_t(settings.size()));
    for (std::size_t i = 0; i < tracedSent.size(); ++i)
        QVERIFY2(tracedSent[i].fromNewSocket, qPrintable(QStringLiteral("setting message %1").arg(i + 1)));
    for (qsizetype i = 1; i < settings.size(); ++i)
        QVERIFY2(settings[i - 1].at.msecsTo(settings[i].at) >= SETTING_GAP_LOWER_BOUND_MS,
                 qPrintable(QStringLiteral("%1 ms").arg(settings[i - 1].at.msecsTo(settings[i].at))));

    // The unit holds what was asked and the others are as they were.
    const QHash<QString, QString> state = unitState(sim, 2);
    // The state file holds the name escaped, so the expected name goes through the same escaping:
    // the Latin-1 name appears there as Gr\xFC\xDFe.
    QCOMPARE(state.value("hostname"), stateEscaped(expected.hostName));
    QCOMPARE(state.value("ntp"), expected.ntp ? "on" : "off");
    QCOMPARE(state.value("dhcp"), expected.dhcp ? "on" : "off");
    QCOMPARE(state.value("netmask"), QString::fromStdString(core::dottedText(expected.netmask)));
    QCOMPARE(state.value("gateway"), QString::fromStdString(core::dottedText(expected.gateway)));
    QCOMPARE(state.value("ip"), QStringLiteral("127.0.0.3"));
    QCOMPARE(state.value("ntp_server"), QStringLiteral("127.0.0.1"));
    // Settings that go out as broadcasts are not addressed to unit 2 alone, so the neighbours on
    // both sides of it are compared with what they held before.
    QCOMPARE(unitState(sim, 1), before1);
    QCOMPARE(unitState(sim, 3), before3);
}

void TestCtlUnits::setRefusesAfterAnIncompleteReading_data()
{
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("complaint");

    QTest::newRow("gateway unanswered") << QStringList{"--unanswered", "2:gateway"} << 3 << "Gateway did not answer";
    QTest::newRow("DHCP and NTP unanswered")
        << QStringList{"--unanswered", "2:dhcp", "--unanswered", "2:ntp"} << 3 << "DHCP and NTP did not answer";
    QTest::newRow("a silent unit") << QStringList{"--silent", "2"} << 3 << "DHCP, NTP, Host name";
    // The MAC address is never sent, so a reading without it is enough.
    QTest::newRow("MAC unanswered: sent") << QStringList{"--unanswered", "2:mac"} << 0 << QString();
}

void TestCtlUnits::setRefusesAfterAnIncompleteReading()
{
    QFETCH(QStringList, simulator);
    QFETCH(int, exitCode);
    QFETCH(QString, complaint);
    UnitSimProcess sim;
    QVERIFY(sim.startWithStateFile(QStringList{"--units", "2"} + simulator));

    const CtlResult result = runCtl({"set", "127.0.0.3", "--hostname", "newname"});

    QVERIFY2(result.exitCode == exitCode, result.said());
    // An empty complaint is part of any text, so the row that succeeds passes this check whatever
    // standard error holds.
    QVERIFY2(result.errors.contains(complaint.toUtf8()), result.said());
    // All or nothing: a refusal leaves no setting message in the log, and a success leaves seven.
    const qsizetype sent = settingMessages(receivedUntilStopped(sim)).size();
    QCOMPARE(sent, exitCode == 0 ? 7 : 0);
    QCOMPARE(unitState(sim, 2).value("hostname"), exitCode == 0 ? "newname" : "unit2");
}

void TestCtlUnits::verification_data()
{
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("verifiedAt");
    QTest::addColumn<QStringList>("differing");
    QTest::addColumn<QString>("outcome");

    // The differing items come in the order of ITEM_KEYS and not of the options: ntp before
    // hostname, although --hostname was given first.
    QTest::newRow("a unit that refuses the change")
        << QStringList{"--ignore-settings", "2"} << QStringList{"--hostname", "newname", "--ntp", "off"} << 4
        << "differs"
        << "127.0.0.3" << QStringList{"ntp", "hostname"} << "differs";
    QTest::newRow("a unit that moves to its new address")
        << QStringList{"--moving", "2"} << QStringList{"--ip", "127.0.0.50"} << 0 << "passed"
        << "127.0.0.50" << QStringList{} << "verified";
    // Sent, yet nothing answers at the new address: not the "nothing sent"
    // of an incomplete first reading.
    QTest::newRow("a unit that stays at its old address")
        << QStringList{} << QStringList{"--ip", "127.0.0.50"} << 5 << "unanswered"
        << "127.0.0.50" << QStringList{} << "sent-not-verified";
    QTest::newRow("a unit that takes the change")
        << QStringList{} << QStringList{"--gateway", "127.0.0.9"} << 0 << "passed"
        << "127.0.0.3" << QStringList{} << "verified";
    // The unit ignores the change here too, yet the exit code is 0: without a reading back no
    // difference can be found, and the outcome says that it was not checked.
    QTest::newRow("--no-verify") << QStringList{"--ignore-settings", "2"}
                                 << QStringList{"--hostname", "newname", "--no-verify"} << 0 << "skipped" << QString()
                                 << QStringList{} << "sent-unchecked";
    QTest::newRow("DHCP on: the new address is unknown")
        << QStringList{} << QStringList{"--dhcp", "on"} << 0 << "skipped" << QString() << QStringList{}
        << "sent-unchecked";
}

void TestCtlUnits::verification()
{
    QFETCH(QStringList, simulator);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QFETCH(QString, status);
    QFETCH(QString, verifiedAt);
    QFETCH(QStringList, differing);
    QFETCH(QString, outcome);
    UnitSimProcess sim;
    QVERIFY(sim.start(QStringList{"--units", "2"} + simulator));

    const CtlResult result = runCtl(QStringList{"set", "127.0.0.3", "--json"} + options);

    QVERIFY2(result.exitCode == exitCode, result.said());
    // The same in every row, whether the change took or not: these two fields tell what left, and
    // the outcome tells what the reading back made of it.
    QVERIFY(result.json().value("sent").toBool());
    QCOMPARE(result.json().value("messages_sent").toInt(), 7);
    QCOMPARE(result.json().value("outcome").toString(), outcome);
    // Two truths are compared, so the complaint has to appear with exit code 5 and must not appear
    // with another.
    QCOMPARE(result.errors.contains("not verified: no answer from 127.0.0.50"), exitCode == 5);
    const QJsonObject verification = result.json().value("verification").toObject();
    QCOMPARE(verification.value("status").toString(), status);
    QCOMPARE(verification.value("address").toString(), verifiedAt);
    QCOMPARE(texts(verification.value("differing").toArray()), differing);
    // A reading back that met silence still has its object under read. In these rows null stands
    // for one that was skipped.
    QCOMPARE(verification.value("read").isNull(), status == QLatin1String("skipped"));
    if (status == QLatin1String("skipped"))
        QVERIFY(!verification.value("reason").toString().isEmpty());
}

void TestCtlUnits::sentButNotVerified_data()
{
    QTest::addColumn<bool>("json");

    QTest::newRow("for people") << false;
    QTest::newRow("JSON") << true;
}

// The unit takes an address with no route to it: every setting left, and the
// reading after them fails to go out. A script must see "sent, not verified",
// not the socket failure that means nothing was sent.
void TestCtlUnits::sentButNotVerified()
{
    QFETCH(bool, json);
    // From a range reserved for documentation, so no real host is meant by it.
    const QString unreachable = QStringLiteral("203.0.113.5");
    UnitSimProcess sim;
    QVERIFY(sim.startWithStateFile({"--units", "2"}));
    QStringList arguments{"set", "127.0.0.3", "--ip", unreachable};
    if (json)
        arguments << "--json";

    const CtlResult result = runCtl(arguments);

    QVERIFY2(result.exitCode == 5, result.said());
    QCOMPARE(settingMessages(receivedUntilStopped(sim)).size(), 7);
    QCOMPARE(unitState(sim, 2).value("ip"), unreachable);
    const QString errors = QString::fromUtf8(result.errors);
    QVERIFY2(errors.startsWith(QStringLiteral("pellar-ctl: sent to 127.0.0.3, not verified: ")), result.said());
    // The reason's wording is not fixed here. It is cut out of standard error and then has to turn
    // up unchanged in the report, be that JSON or text.
    const QString failure = errors.section(QStringLiteral("not verified: "), 1).trimmed();
    QVERIFY2(!failure.isEmpty(), result.said());
    if (json) {
        const QJsonObject report = result.json();
        QVERIFY(report.value("sent").toBool());
        QCOMPARE(report.value("messages_sent").toInt(), 7);
        QCOMPARE(report.value("asked").toObject().value("ip").toString(), unreachable);
        QCOMPARE(report.value("outcome").toString(), QStringLiteral("sent-not-verified"));
        const QJsonObject verification = report.value("verification").toObject();
        // "failed", where verification() expects "unanswered" for a unit that stays at its old
        // address: there the queries went out and met silence, here they could not be sent.
        QCOMPARE(verification.value("status").toString(), QStringLiteral("failed"));
        QCOMPARE(verification.value("address").toString(), unreachable);
        QCOMPARE(verification.value("reason").toString(), failure);
        QVERIFY(verification.value("read").isNull());
    } else {
        const QString output = QString::fromUtf8(result.output);
        QVERIFY2(output.contains(QStringLiteral("127.0.0.3 -> ") + unreachable), result.said());
        QVERIFY2(output.contains(QStringLiteral("Sent the seven setting messages.\nNot verified at ") + unreachable
                                 + QStringLiteral(": ") + failure + u'\n'),
                 result.said());
    }
}

// The way to 255.255.255.255 goes after the first setting message: DHCP on
// goes to the unit itself, the six after it are broadcasts. The discovery
// before them leaves through a bridge of the test's own that ends nowhere.
void TestCtlUnits::sendingStopsPartWay()
{
    const auto ip = [](const QStringList &arguments) { return QProcess::execute("ip", arguments) == 0; };
    // Making the bridge comes first and shows whether the test may change the network. When it
    // fails, the routes are still as they were and the test is skipped.
    if (!ip({"link", "add", "pellar-void", "type", "bridge"}))
        QSKIP("this network namespace cannot make a bridge");
    // As scripts/in-netns set them up, for the tests after this one.
    const auto restore = qScopeGuard([&] {
        // Deleting the bridge takes its address and routes with it. The guard is set before the
        // further changes, so a check that fails among them still brings back both broadcast
        // routes.
        ip({"link", "del", "pellar-void"});
        ip({"route", "add", "broadcast", "255.255.255.255", "dev", "lo", "src", "127.0.0.1", "table", "local"});
        ip({"route", "add", "255.255.255.255/32", "dev", "lo", "src", "127.0.0.1"});
    });
    QVERIFY(ip({"addr", "add", "10.9.9.1/24", "dev", "pellar-void"}));
    QVERIFY(ip({"link", "set", "pellar-void", "up"}));
    QVERIFY(ip({"route", "del", "255.255.255.255/32", "dev", "lo"}));
    QVERIFY(ip({"route", "del", "broadcast", "255.255.255.255", "dev", "lo", "table", "local"}));
    UnitSimProcess sim;
    QVERIFY(sim.startWithStateFile({"--units", "2"}));

    // Two changes together show where the sending stopped: DHCP is the first message and arrives,
    // the host name is among those that do not.
    const CtlResult result = runCtl({"set", "127.0.0.3", "--dhcp", "on", "--hostname", "half", "--json"});

    QVERIFY2(result.exitCode == 5, result.said());
    QCOMPARE(settingMessages(receivedUntilStopped(sim)).size(), 1);
    QCOMPARE(unitState(sim, 2).value("dhcp"), QStringLiteral("on"));
    QCOMPARE(unitState(sim, 2).value("hostname"), QStringLiteral("unit2"));
    QVERIFY2(result.errors.startsWith("pellar-ctl: sent 1 of the seven setting messages to 127.0.0.3, not verified: "),
             result.said());
    const QJsonObject report = result.json();
    QVERIFY(report.value("sent").toBool());
    QCOMPARE(report.value("messages_sent").toInt(), 1);
    QCOMPARE(report.value("outcome").toString(), QStringLiteral("sent-not-verified"));
    const QJsonObject verification = report.value("verification").toObject();
    QCOMPARE(verification.value("status").toString(), QStringLiteral("failed"));
    // Null, where sentButNotVerified finds the new address: the sending broke off before there was
    // anything to read back.
    QVERIFY(verification.value("address").isNull());
    QVERIFY(!verification.value("reason").toString().isEmpty());
}

void TestCtlUnits::watchJsonCarriesEveryMessage()
{
    struct Message {
        const char *hex;
        int code;
        const char *name;
        const char *value; // as JSON text
    };
    // A flag gives its raw byte as well: 1 reads as on, 5 as off. A query and a code without a
    // name of its own, 0x39 or 57, are still shown, with null as their value.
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
    constexpr int BURST = 100;
    Watcher watcher({"--json"});
    QTRY_VERIFY(watcher.listening());
    const UdpPeer sender("127.0.0.7");
    for (const Message &message : messages)
        sender.sendTo("127.0.0.1", core::LISTEN_PORT, hexBytes(message.hex));
    sender.sendTo("127.0.0.1", core::LISTEN_PORT, hexBytes("41 42 43")); // no unit message
    // The outer loop has no step of its own; the inner one moves sent on, one burst at a time.
    for (int sent = 0; sent < COUNTED;) {
        // The count travels in the last two octets, high byte first: 999 is 0x03E7 and shows as
        // 10.0.3.231.
        for (const int end = sent + BURST; sent < end; ++sent)
            sender.sendTo("127.0.0.1", core::LISTEN_PORT,
                          ByteVector{0x7B, 0x0C, 0x7D, 10, 0, std::uint8_t(sent >> 8), std::uint8_t(sent)});
        // Waiting until everything sent so far is shown empties the socket's buffer before the
        // next burst. After the first burst that is 8 + 100 = 108 lines. A thousand at once could
        // overflow the buffer, and the loss would be the test's own doing.
        QTRY_COMPARE(watcher.lines().size(), qsizetype(std::size(messages)) + sent);
    }

    QCOMPARE(watcher.stop(SIGTERM), 0);
    const QList<QByteArray> lines = watcher.lines();
    QCOMPARE(lines.size(), qsizetype(std::size(messages)) + COUNTED);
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
            // QJsonDocument parses a document with an object or an array at its top, so a bare
            // value such as null or a text is wrapped in brackets and taken out again.
            const QJsonValue value = QJsonDocument::fromJson(QByteArray("[") + message.value + "]").array().first();
            QCOMPARE(line.value("value"), value);
        } else {
            // After the first 8 lines the address tells the message's place in the run, so one
            // that is lost, doubled or out of order shows at once. Index 308 has count 300, which
            // is 10.0.1.44.
            const int count = int(index) - int(std::size(messages));
            QCOMPARE(line.value("value").toString(), QStringLiteral("10.0.%1.%2").arg(count >> 8).arg(count & 0xFF));
        }
    }
    // 1008 messages in all, and one datagram ignored, the three bytes 41 42 43. The drop counts
    // have to be 0, so a loss that watch itself noticed would fail here even if the lines happened
    // to agree.
    const QJsonObject summary = QJsonDocument::fromJson(watcher.errors()).object();
    QCOMPARE(summary.value("messages").toInt(), lines.size());
    QCOMPARE(summary.value("ignored").toInt(), 1);
    QCOMPARE(summary.value("dropped").toInt(), 0);
    QCOMPARE(summary.value("socket_dropped").toInt(), 0);
    QCOMPARE(summary.value("queue_dropped").toInt(), 0);
}

void TestCtlUnits::watchForPeople()
{
    UnitSimProcess sim;
    QVERIFY(sim.start({"--units", "2", "--names", "CAM-A,CAM-B"}));
    Watcher watcher({});
    QTRY_VERIFY(watcher.listening());
    // The units answer to port 33333 and not to the port a query came from, so the answers reach
    // watch, which asked nothing. Two come for the discovery and one for the netmask: three lines.
    const UdpPeer program;
    program.sendTo("255.255.255.255", core::UNIT_PORT, hexBytes("7B C8 7D"));
    program.sendTo("127.0.0.3", core::UNIT_PORT, hexBytes("7B 6F 7D")); // its netmask
    QTRY_COMPARE(watcher.lines().size(), 3);

    QCOMPARE(watcher.stop(SIGINT), 0);
    // Cutting at the first blank drops the time. Of the two blanks after it one stays, which is
    // why the expected lines begin with a blank.
    QStringList lines;
    for (const QByteArray &line : watcher.lines())
        lines << QString::fromUtf8(line).section(u' ', 1); // without the time
    // Both units answer the same broadcast, and nothing fixes which of them is first.
    lines.sort();
    QCOMPARE(lines, (QStringList{" 127.0.0.2:33334        lo        DISCOVER    \"CAM-A\"",
                                 " 127.0.0.3:33334        lo        DISCOVER    \"CAM-B\"",
                                 " 127.0.0.3:33334        lo        NETMASK     255.0.0.0"}));
    QVERIFY2(watcher.errors().contains("3 messages shown, 0 other datagrams ignored; 0 messages dropped"),
             "no summary");
}

void TestCtlUnits::heldPortIsASocketFailure_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("discover") << QStringList{"discover"};
    QTest::newRow("get") << QStringList{"get", "127.0.0.2"};
    QTest::newRow("set") << QStringList{"set", "127.0.0.2", "--ntp", "off"};
    QTest::newRow("watch") << QStringList{"watch", "--json"};
}

void TestCtlUnits::heldPortIsASocketFailure()
{
    QFETCH(QStringList, arguments);
    // Bound on all addresses, so pellar-ctl cannot have the port. The listener on the unit port
    // beside it shows at the end whether anything was sent all the same.
    const UdpPeer program("0.0.0.0", core::LISTEN_PORT);
    UnitPortListener units;

    const CtlResult result = runCtl(arguments);

    QCOMPARE(result.exitCode, 1);
    const QString errors = QString::fromUtf8(result.errors);
    QVERIFY2(errors.contains(QStringLiteral("pellar-ctl: ") + BIND_TEXT), result.said());
    // This test holds the port: the hint names it.
    QVERIFY2(errors.contains(QStringLiteral("port 33333 is in use by tst_ctlunits (pid %1); close pellar-udp")
                                 .arg(QCoreApplication::applicationPid())),
             result.said());
    // Not one datagram, not even from set: the port for the answers has to be had before anything
    // is asked.
    QCOMPARE(units.count(), 0);
}

void TestCtlUnits::doctor_data()
{
    QTest::addColumn<bool>("withUnits");
    QTest::addColumn<bool>("portHeld");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("findings");
    QTest::addColumn<QString>("verdictCause"); // in the JSON; empty: no verdict

    QTest::newRow("two units") << true << false << 0
                               << QStringList{"Port 33333: free",
                                              "route: broadcast 255.255.255.255 dev lo",
                                              "Discovery: 7B C8 7D to 255.255.255.255:33334 by the routing table",
                                              "Answers within 1000 ms: 2 units",
                                              "127.0.0.3:33334  lo  UNIT-2",
                                              "Reverse-path filter:",
                                              "Nothing wrong found."}
                               << "";
    // The private network has loopback alone, so nothing can broadcast.
    QTest::newRow("no unit") << false << false << 3
                             << QStringList{"Port 33333: free", "Answers within 1000 ms: 0 units", "no unit answered",
                                            "Verdict: Most likely: no interface can broadcast",
                                            "Something is wrong"}
                             << "no_broadcast_interface";
    // The texts stop before the pid's number, which changes from run to run. The simulator runs in
    // this row too, but with the port held no discovery is sent, so the JSON lists no unit.
    QTest::newRow("the port held") << true << true << 1
                                   << QStringList{"Port 33333: " + BIND_TEXT, "held by tst_ctlunits (pid ",
                                                  "Discovery: not sent",
                                                  "Verdict: Most likely: UDP port 33333, where the answers arrive, "
                                                  "is held by tst_ctlunits (pid ",
                                                  "Something is wrong"}
                                   << "port_held";
}

void TestCtlUnits::doctor()
{
    QFETCH(bool, withUnits);
    QFETCH(bool, portHeld);
    QFETCH(int, exitCode);
    QFETCH(QStringList, findings);
    QFETCH(QString, verdictCause);
    UnitSimProcess sim;
    if (withUnits)
        QVERIFY(sim.start({"--units", "2"}));
    // Optional, so that the port is held in the one row that asks for it, and then to the end of
    // the function, through both runs of doctor.
    std::optional<UdpPeer> program;
    if (portHeld)
        program.emplace("0.0.0.0", core::LISTEN_PORT);

    const CtlResult result = runCtl({"doctor"});

    QVERIFY2(result.exitCode == exitCode, result.said());
    for (const QString &finding : findings)
        QVERIFY2(QString::fromUtf8(result.output).contains(finding), qPrintable(finding + "\n" + result.said()));
    QCOMPARE(QString::fromUtf8(result.output).contains(QStringLiteral("Verdict:")), !verdictCause.isEmpty());

    const CtlResult json = runCtl({"doctor", "--json"});
    QVERIFY2(json.exitCode == exitCode, json.said());
    const QJsonObject document = json.json();
    QCOMPARE(document.value("port_free").toBool(), !portHeld);
    QCOMPARE(document.value("units").toArray().size(), withUnits && !portHeld ? 2 : 0);
    QVERIFY(!document.value("checks").toArray().isEmpty());
    // Without a verdict each step down finds nothing and the last gives an empty text, which is
    // what the row without a cause expects.
    QCOMPARE(document.value("verdict").toObject().value("finding").toObject().value("cause").toString(), verdictCause);
}

void TestCtlUnits::hostileNamesStayInert_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("discover") << QStringList{"discover", "--wait", "0.5"};
    QTest::newRow("discover --csv") << QStringList{"discover", "--wait", "0.5", "--csv"};
    QTest::newRow("discover --json") << QStringList{"discover", "--wait", "0.5", "--json"};
    QTest::newRow("watch") << QStringList{"watch"};
    QTest::newRow("watch --json") << QStringList{"watch", "--json"};
}

void TestCtlUnits::hostileNamesStayInert()
{
    QFETCH(QStringList, arguments);
    const bool json = arguments.contains("--json");
    const bool csv = arguments.contains("--csv");
    QList<QByteArray> lines;
    QByteArray output;
    if (arguments.first() == QLatin1String("watch")) {
        Watcher watcher(arguments.mid(1));
        QTRY_VERIFY(watcher.listening());
        sendHostileAnswers();
        QTRY_COMPARE(watcher.lines().size(), HOSTILE_COUNT);
        QCOMPARE(watcher.stop(SIGTERM), 0);
        lines = watcher.lines();
        // Put together again from the finished lines, so that controlIn gets watch's output in the
        // same form as discover's.
        output = lines.join('\n') + '\n';
    } else {
        // No simulator here: the test holds the unit port itself, and the discovery's arrival is
        // its sign to answer. The answers then have to come within the half second that discover
        // waits.
        const UdpPeer unitPort("0.0.0.0", core::UNIT_PORT);
        QProcess ctl;
        ctl.start(ctlPath(), arguments);
        QVERIFY2(unitPort.receive(std::chrono::milliseconds(CTL_WAIT_MS)), "no discovery");
        sendHostileAnswers();
        QVERIFY(ctl.waitForFinished(CTL_WAIT_MS));
        output = ctl.readAllStandardOutput();
        QVERIFY2(ctl.exitCode() == 0, output + ctl.readAllStandardError());
        lines = output.split('\n');
    }

    const QString control = controlIn(output, csv);
    QVERIFY2(control.isEmpty(), qPrintable(control));
    if (csv) {
        const QList<QStringList> records = readCsv(QString::fromUtf8(output));
        QCOMPARE(records.size(), HOSTILE_COUNT + 1);
        for (qsizetype index = 0; index < HOSTILE_COUNT; ++index) {
            // Looked up by address, so the order in which the answers were listed does not matter.
            // Field 3 of a record is the name, after address, port and interface.
            const auto record = std::find_if(records.begin(), records.end(), [index](const QStringList &fields) {
                return fields.first() == hostileAddress(index);
            });
            QVERIFY2(record != records.end(), qPrintable(hostileAddress(index)));
            QCOMPARE(record->at(3), HOSTILE_NAMES[index].cell);
        }
    } else if (json) {
        // Discover writes one document, watch one per line.
        QList<QJsonObject> units;
        if (arguments.first() == QLatin1String("watch")) {
            for (const QByteArray &line : lines)
                units << QJsonDocument::fromJson(line).object();
        } else {
            for (const QJsonValue &unit : QJsonDocument::fromJson(output).object().value("units").toArray())
                units << unit.toObject();
        }
        QCOMPARE(units.size(), HOSTILE_COUNT);
        for (qsizetype index = 0; index < HOSTILE_COUNT; ++index) {
            // Discover has the sender under "address", watch under "from". The key that is absent
            // gives an empty text, which equals no address, so one test serves both.
            const auto unit = std::find_if(units.begin(), units.end(), [index](const QJsonObject &object) {
                return object.value("address").toString() == hostileAddress(index)
                       || object.value("from").toString() == hostileAddress(index);
            });
            QVERIFY2(unit != units.end(), qPrintable(hostileAddress(index)));
            const QString nameKey = unit->contains("value") ? QStringLiteral("value") : QStringLiteral("name");
            QCOMPARE(unit->value(nameKey).toString(), hostileJsonName(HOSTILE_NAMES[index]));
        }
    } else {
        // Watch quotes the name; discover ends its line with it.
        const QByteArray quote = arguments.first() == QLatin1String("watch") ? "\"" : "";
        for (qsizetype index = 0; index < HOSTILE_COUNT; ++index) {
            const QByteArray line = lineOf(lines, hostileAddress(index));
            QVERIFY2(line.endsWith(quote + HOSTILE_NAMES[index].shown + quote), line.constData());
        }
    }
}

void TestCtlUnits::unwritableOutputFails_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("closed"); // else /dev/full
    QTest::addColumn<QString>("complaint");

    const QString full = QStringLiteral("pellar-ctl: write error: No space left on device\n");
    // Closed at the start, descriptor 1 must not become the socket, whose
    // write would fail otherwise (or, connected, reach the network).
    const QString closed = QStringLiteral("pellar-ctl: write error: Bad file descriptor\n");
    // No unit answers in these rows, which by itself would end discover, get and doctor with 3.
    // The write error outranks that, and the exit code is 1.
    QTest::newRow("discover --json, full") << QStringList{"discover", "--wait", "0.1", "--json"} << false << full;
    QTest::newRow("discover --csv, closed") << QStringList{"discover", "--wait", "0.1", "--csv"} << true << closed;
    QTest::newRow("get, full") << QStringList{"get", "127.0.0.9", "--timeout", "0.1"} << false << full;
    QTest::newRow("doctor, closed") << QStringList{"doctor"} << true << closed;
    QTest::newRow("--help, full") << QStringList{"--help"} << false << full;
    QTest::newRow("--version, closed") << QStringList{"--version"} << true << closed;
}

void TestCtlUnits::unwritableOutputFails()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, closed);
    QFETCH(QString, complaint);
    QProcess ctl;
    // The modifier runs in the child between fork and exec, so it closes the child's descriptor 1
    // and not the test's. /dev/full can be opened like any file, but each write to it fails for
    // want of space.
    if (closed)
        ctl.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
    else
        ctl.setStandardOutputFile(QStringLiteral("/dev/full"));

    ctl.start(ctlPath(), arguments);

    QVERIFY(ctl.waitForFinished(CTL_WAIT_MS));
    const QByteArray errors = ctl.readAllStandardError();
    QCOMPARE(ctl.exitStatus(), QProcess::NormalExit);
    QVERIFY2(ctl.exitCode() == 1, errors.constData());
    // Compared at the end of the text, because another complaint may come first, such as that no
    // unit answered.
    QVERIFY2(errors.endsWith(complaint.toUtf8()), errors.constData());
}

void TestCtlUnits::watchEndsWhenOutputFails_data()
{
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("complaint");

    QTest::newRow("full") << false << "pellar-ctl: write error: No space left on device\n";
    QTest::newRow("closed") << true << "pellar-ctl: write error: Bad file descriptor\n";
}

// Nobody reads what comes next: watch ends by itself at the first line it
// cannot write, where it used to go on for ever.
void TestCtlUnits::watchEndsWhenOutputFails()
{
    QFETCH(bool, closed);
    QFETCH(QString, complaint);
    Watcher watcher({}, [closed](QProcess &process) {
        if (closed)
            process.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
        else
            process.setStandardOutputFile(QStringLiteral("/dev/full"));
    });
    QTRY_VERIFY(watcher.listening());

    // One message is enough: it brings the first line, and with it the first write that can fail.
    UdpPeer("127.0.0.7").sendTo("127.0.0.1", core::LISTEN_PORT, hexBytes("7B C8 7D 55 4E 49 54 2D 31"));

    QCOMPARE(watcher.waitForEnd(), 1);
    // The whole of standard error is compared: the usual summary does not follow the complaint.
    QCOMPARE(QString::fromUtf8(watcher.errors()), complaint);
}

// With the default SIGPIPE, a reader that has had enough ends watch
// without a word, as it ends any other filter.
void TestCtlUnits::watchEndsQuietlyOnAClosedPipe()
{
    QProcess pipeline;
    // A group of its own, so that a failing run leaves no watch behind.
    pipeline.setChildProcessModifier([] { ::setsid(); });
    // sh takes the first word after the script as $0, so the program's path is handed over as an
    // argument and needs no quoting inside the script's text.
    pipeline.start(QStringLiteral("sh"), {"-c", R"("$0" watch | head -n 1)", ctlPath()});
    QVERIFY(pipeline.waitForStarted());
    // A negative pid signals a whole process group. setsid made the shell the leader of one, so
    // its pid is also the group's number, and watch and head belong to it.
    const auto endGroup = qScopeGuard([&pipeline] {
        if (pipeline.state() != QProcess::NotRunning)
            ::kill(-pid_t(pipeline.processId()), SIGKILL);
    });
    QTRY_VERIFY(listenPortBound(pipeline.processId()));
    const UdpPeer sender("127.0.0.7");
    // One message is not enough: head takes the first line and ends, but watch meets the closed
    // pipe only at a later write. So messages keep coming until the pipeline has ended.
    while (!pipeline.waitForFinished(10))
        sender.sendTo("127.0.0.1", core::LISTEN_PORT, hexBytes("7B C8 7D 55 4E 49 54 2D 31"));

    // A pipeline's exit code is that of its last command, here head. That watch died of SIGPIPE
    // does not show in it; the empty standard error below shows that it did so without a word.
    QCOMPARE(pipeline.exitCode(), 0);
    QCOMPARE(pipeline.readAllStandardOutput().count('\n'), 1);
    QCOMPARE(pipeline.readAllStandardError(), QByteArray());
}

// A process that holds the port through a dual-stack socket ([::]:33333,
// which takes IPv4 too) shows in /proc/net/udp6 only; its name is
// whatever it chose.
void TestCtlUnits::dualStackHolderNamedSafely()
{
    // SOCK_CLOEXEC keeps pellar-ctl from inheriting the socket, so this test stays its only
    // holder.
    const int socket = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        QSKIP("no IPv6 in this network namespace");
    // Turned off explicitly, since the system's default may make an IPv6 socket take IPv6 alone,
    // and then the port would still be free for IPv4.
    const int off = 0;
    ::setsockopt(socket, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    any.sin6_port = htons(core::LISTEN_PORT);
    const bool bound = ::bind(socket, reinterpret_cast<const sockaddr *>(&any), sizeof any) == 0;
    // Set before the result of the bind is looked at, so that the socket is closed on the skip as
    // well.
    const auto closeSocket = qScopeGuard([socket] { ::close(socket); });
    if (!bound)
        QSKIP("no IPv6 in this network namespace");
    // Nine bytes, within the 15 that the kernel keeps, so the name is reported whole. It lasts to
    // the end of the function, over both runs below.
    const ProcessName name("tst\x1B[2J\x9Bx");
    const QByteArray shown
        = "tst\\x1b[2J\\x9bx (pid " + QByteArray::number(QCoreApplication::applicationPid()) + ')';

    const CtlResult doctor = runCtl({"doctor"});
    const CtlResult discover = runCtl({"discover", "--wait", "0.1"});

    QVERIFY2(doctor.exitCode == 1, doctor.said());
    QVERIFY2(doctor.output.contains("held by " + shown), doctor.said());
    QVERIFY2(discover.exitCode == 1, discover.said());
    QVERIFY2(discover.errors.contains("port 33333 is in use by " + shown), discover.said());
    for (const QByteArray &text : {doctor.output, doctor.errors, discover.errors})
        QVERIFY2(!text.contains('\x1B') && !text.contains('\x9B'), text.constData());
}

// Anyone with the right names an interface: here ESC, a screen clear and a
// byte that is no UTF-8, on one end of a veth pair that can broadcast.
void TestCtlUnits::doctorShowsAHostileInterfaceName()
{
    // Through a shell: QProcess takes text, and the name is bytes.
    const QString setUp = QStringLiteral(R"(name=$(printf 'e\033[2J\344')
ip link add name "$name" type veth peer name peer0 || exit 2
ip addr add 10.9.9.1/24 broadcast 10.9.9.255 dev "$name" && ip link set peer0 up && ip link set "$name" up)");
    // printf's octal 033 and 344 give ESC and the byte 0xE4. The name is thus e, ESC, [2J and that
    // byte, which doctor has to show as e\x1b[2J\xe4.
    const int made = QProcess::execute(QStringLiteral("sh"), {"-c", setUp});
    if (made == 2)
        QSKIP("no veth links in this network namespace");
    // The two ends of a veth pair go together, so deleting the one with the plain name removes the
    // other too.
    const auto removeLink = qScopeGuard([] { QProcess::execute(QStringLiteral("ip"), {"link", "del", "peer0"}); });
    QCOMPARE(made, 0);

    const CtlResult doctor = runCtl({"doctor"});

    // 0xE4 by itself is no UTF-8, so a doctor that passed the name through as it is would fail
    // here for that byte alone, and for ESC as well.
    const QString control = controlIn(doctor.output + doctor.errors, false);
    QVERIFY2(control.isEmpty(), qPrintable(control));
    QVERIFY2(doctor.output.contains("\n  e\\x1b[2J\\xe4 up\n    address 10.9.9.1/24, broadcast 10.9.9.255\n"),
             doctor.said());
    QVERIFY2(doctor.output.contains(" through e\\x1b[2J\\xe4"), doctor.said());
}

QTEST_GUILESS_MAIN(TestCtlUnits)
#include "tst_ctlunits.moc"
