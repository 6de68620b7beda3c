// Names from outside, in the private network: unit names that discover and
// watch show for people, in CSV and in JSON, and the name of a process that
// holds the port, reach the terminal and the spreadsheet as visible text
// that cannot act.

#include "ControlCharacters.h"
#include "CsvReader.h"
#include "CtlPrograms.h"
#include "CtlRun.h"
#include "CtlWatcher.h"
#include "TestBytes.h"
#include "UdpPeer.h"
#include "core/message/UnitMessage.h"

#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QJsonArray>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <csignal>

namespace {

// A unit name anyone on the LAN may send (at most 12 bytes; a NUL ends it),
// and what reaches a terminal and a spreadsheet of it.
struct HostileName {
    QByteArray sent;
    QByteArray shown; // on a terminal, UTF-8
    QString cell;     // the CSV cell: controls blanked, formulas guarded
};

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
    const qsizetype nul = name.sent.indexOf('\0');
    return QString::fromLatin1(nul < 0 ? name.sent : name.sent.left(nul));
}

void sendHostileAnswers()
{
    for (qsizetype index = 0; index < HOSTILE_COUNT; ++index) {
        const UdpPeer unit(hostileAddress(index).toStdString());
        ByteVector answer = hexBytes("7B C8 7D");
        answer.insert(answer.end(), HOSTILE_NAMES[index].sent.begin(), HOSTILE_NAMES[index].sent.end());
        unit.sendTo("127.0.0.1", core::LISTEN_PORT, answer);
    }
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

// A process name as anyone may choose one, for the time of a test.
class ProcessName final
{
public:
    explicit ProcessName(const char *name)
    {
        ::prctl(PR_GET_NAME, m_saved);
        ::prctl(PR_SET_NAME, name);
    }
    ~ProcessName() { ::prctl(PR_SET_NAME, m_saved); }
    ProcessName(const ProcessName &) = delete;
    ProcessName &operator=(const ProcessName &) = delete;

private:
    char m_saved[17] = {}; // the kernel's 16, and an end
};

} // namespace

class TestCtlHostile final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void hostileNamesStayInert_data();
    void hostileNamesStayInert();
    void dualStackHolderNamedSafely();
};

void TestCtlHostile::initTestCase()
{
    verifyCtlAndSimulatorBuilt();
}

void TestCtlHostile::hostileNamesStayInert_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("discover") << QStringList{"discover", "--wait", "0.5"};
    QTest::newRow("discover --csv") << QStringList{"discover", "--wait", "0.5", "--csv"};
    QTest::newRow("discover --json") << QStringList{"discover", "--wait", "0.5", "--json"};
    QTest::newRow("watch") << QStringList{"watch"};
    QTest::newRow("watch --json") << QStringList{"watch", "--json"};
}

void TestCtlHostile::hostileNamesStayInert()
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
        output = lines.join('\n') + '\n';
    } else {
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

// A process that holds the port through a dual-stack socket ([::]:33333,
// which takes IPv4 too) shows in /proc/net/udp6 only; its name is
// whatever it chose.
void TestCtlHostile::dualStackHolderNamedSafely()
{
    const int socket = ::socket(AF_INET6, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socket < 0)
        QSKIP("no IPv6 in this network namespace");
    const int off = 0;
    ::setsockopt(socket, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    sockaddr_in6 any{};
    any.sin6_family = AF_INET6;
    any.sin6_port = htons(core::LISTEN_PORT);
    const bool bound = ::bind(socket, reinterpret_cast<const sockaddr *>(&any), sizeof any) == 0;
    const auto closeSocket = qScopeGuard([socket] { ::close(socket); });
    if (!bound)
        QSKIP("no IPv6 in this network namespace");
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

QTEST_GUILESS_MAIN(TestCtlHostile)
#include "tst_ctlhostile.moc"
