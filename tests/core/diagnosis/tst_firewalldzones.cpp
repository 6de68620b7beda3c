// firewalld asked over a private bus given as the system bus: the zone each
// interface is in (a source's zone first, then the interface's, then the
// default), only with the questions any user may ask, and what stays
// unknown said so.

#include "FakeFirewalld.h"
#include "core/diagnosis/FirewalldZones.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Appears as 33333/udp in the notes and commands that portStaysUnknownAndTheFixNamesTheZone()
// expects, so change both together.
constexpr std::uint16_t PORT = 33333;
// The query gives up after two call time-outs at most.
constexpr int ANSWER_WAIT_MS = 4 * core::FirewalldQuery::CALL_TIMEOUT_MS;

// Runs one whole query. The fake lives in this same thread and answers from the event loop that
// wait() turns, so a wait that blocks the thread would leave the query without replies. wait()
// counts only signals that come while it runs, hence the query has to finish from the event loop
// and not inside start(). When time runs out the caller gets default-made zones.
core::FirewalldZones ask(const std::vector<core::ZonedInterface> &interfaces)
{
    core::FirewalldQuery query;
    QSignalSpy finished(&query, &core::FirewalldQuery::finished);
    query.start(interfaces);
    if (!finished.wait(ANSWER_WAIT_MS))
        return {};
    return query.zones();
}

} // namespace

// One bus serves the whole run, while init() and cleanup() give each test row a fake of its own.
// The fake joins the bus without the service name; a test sets its answers and then calls own(),
// and without that call firewalld counts as not running.
class TestFirewalldZones : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    // Closing the fake's connection also gives up the service name on the bus. Otherwise a later
    // row, and notRunning() above all, would still find an owner.
    void cleanup() { m_firewalld.reset(); }

    void zoneOfEachInterface_data();
    void zoneOfEachInterface();
    void portStaysUnknownAndTheFixNamesTheZone();
    void notRunning();
    void askedAgainForgetsTheLastAnswers();
    void silentFirewalldEndsInTime();
    void hugeRepliesAreRefused_data();
    void hugeRepliesAreRefused();

private:
    // Declared before the fake so that it is destroyed after it: the daemon must still be there
    // when the fake takes its object off the bus.
    std::unique_ptr<PrivateBus> m_bus;
    std::unique_ptr<FakeFirewalld> m_firewalld;
    // Makes the connection names differ, fake1, fake2 and so on. Qt hands back the existing
    // connection when a name is used twice.
    int m_fakes = 0;
};

void TestFirewalldZones::initTestCase()
{
    m_bus = std::make_unique<PrivateBus>();
    // A skip in initTestCase() skips all the tests, so init() is not reached with a bus that has
    // no address.
    if (m_bus->address().isEmpty())
        QSKIP("dbus-daemon cannot be started here");
    // Before anything in this process opens the system bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_bus->address().toUtf8());
}

void TestFirewalldZones::init()
{
    m_firewalld = std::make_unique<FakeFirewalld>(m_bus->address(), QStringLiteral("fake%1").arg(++m_fakes));
}

void TestFirewalldZones::zoneOfEachInterface_data()
{
    QTest::addColumn<QString>("boundInterfaceZone"); // eth0's own; empty: none
    QTest::addColumn<QString>("exactSourceZone");    // of 10.0.1.0/24; empty: none
    QTest::addColumn<QString>("activeSource");       // a source of zone "work"; empty: none
    QTest::addColumn<QString>("failing");            // a method that answers with an error
    QTest::addColumn<QString>("zone");               // empty: unknown
    QTest::addColumn<QString>("boundBy");

    QTest::newRow("the default zone") << ""
                                      << ""
                                      << ""
                                      << ""
                                      << "public"
                                      << "default";
    QTest::newRow("the interface's zone") << "home"
                                          << ""
                                          << ""
                                          << ""
                                          << "home"
                                          << "interface";
    QTest::newRow("the source's zone wins") << "home"
                                            << "internal"
                                            << ""
                                            << ""
                                            << "internal"
                                            << "source 10.0.1.0/24";
    QTest::newRow("an active zone's wider source wins") << "home"
                                                        << ""
                                                        << "10.0.0.0/16"
                                                        << ""
                                                        << "work"
                                                        << "source 10.0.0.0/16";
    QTest::newRow("an active zone's other source does not") << "home"
                                                            << ""
                                                            << "10.0.2.0/24"
                                                            << ""
                                                            << "home"
                                                            << "interface";
    // Unanswered is not unbound: the interface may be in any zone.
    QTest::newRow("no default zone where the interface's went unanswered") << "home"
                                                                           << ""
                                                                           << ""
                                                                           << "getZoneOfInterface"
                                                                           << ""
                                                                           << "";
    // A source goes before the interface, so the missing answer could not have changed the result.
    // The error is still reported, as the check on zones.error asks.
    QTest::newRow("a source's zone where the interface's went unanswered") << "home"
                                                                           << "internal"
                                                                           << ""
                                                                           << "getZoneOfInterface"
                                                                           << "internal"
                                                                           << "source 10.0.1.0/24";
}

void TestFirewalldZones::zoneOfEachInterface()
{
    QFETCH(QString, boundInterfaceZone);
    QFETCH(QString, exactSourceZone);
    QFETCH(QString, activeSource);
    QFETCH(QString, failing);
    QFETCH(QString, zone);
    QFETCH(QString, boundBy);

    // Left out of the map, the name gets an empty string from the fake, which is how "bound to no
    // zone" is answered.
    if (!boundInterfaceZone.isEmpty())
        m_firewalld->interfaceZones[QStringLiteral("eth0")] = boundInterfaceZone;
    if (!exactSourceZone.isEmpty())
        m_firewalld->sourceZones[QStringLiteral("10.0.1.0/24")] = exactSourceZone;
    // In each row there is an active zone with interfaces but no "sources" entry, and of another
    // interface. It must neither upset the search for sources nor bind eth0.
    m_firewalld->activeZones[QStringLiteral("public")] = {{QStringLiteral("interfaces"), {QStringLiteral("eth9")}}};
    if (!activeSource.isEmpty())
        m_firewalld->activeZones[QStringLiteral("work")] = {{QStringLiteral("sources"), {activeSource}}};
    if (!failing.isEmpty())
        m_firewalld->failing << failing;
    QVERIFY(m_firewalld->own());

    const core::FirewalldZones zones = ask({{"eth0", {"10.0.1.0/24"}}});
    QCOMPARE(zones.state, core::FirewalldZones::State::Running);
    QCOMPARE(zones.defaultZone, std::string("public"));
    // Stops the test here if the list is empty, before front() is called on it.
    QCOMPARE(zones.zones.size(), 1u);
    QCOMPARE(QString::fromStdString(zones.zones.front().zone), zone);
    QCOMPARE(QString::fromStdString(zones.zones.front().boundBy), boundBy);
    // Compares two truths. With getZoneOfInterface failing, the error must start with
    // "getZoneOfInterface: INVALID_INTERFACE"; with nothing failing, the prefix looked for is just
    // ": INVALID_INTERFACE", and it must not be there.
    QCOMPARE(QString::fromStdString(zones.error).startsWith(failing + ": INVALID_INTERFACE"), !failing.isEmpty());
    // An unknown zone may be one that lets the port in, so it gives no finding, only what the
    // notes say.
    if (zone.isEmpty())
        QVERIFY(core::checkFirewalld(zones, PORT).findings.empty());
}

void TestFirewalldZones::portStaysUnknownAndTheFixNamesTheZone()
{
    m_firewalld->interfaceZones[QStringLiteral("eth0")] = QStringLiteral("home");
    m_firewalld->interfaceZones[QStringLiteral("eth1")] = QStringLiteral("trusted");
    QVERIFY(m_firewalld->own());

    const core::FirewalldZones zones = ask({{"eth0", {"10.0.1.0/24"}}, {"eth1", {"10.0.2.0/24"}}});
    // Nothing that would ask for an administrator's password.
    for (const QString &call : m_firewalld->calls)
        QVERIFY2(FakeFirewalld::ASKABLE.contains(call), qPrintable(call));

    const core::CheckReport report = core::checkFirewalld(zones, PORT);
    // All notes in one text, so that a failed search below prints everything the check wrote.
    const std::string notes = [&] {
        std::string all;
        for (const std::string &note : report.notes)
            all += note + '\n';
        return all;
    }();
    // The zone is known but not whether it lets the port in, as that question is not among the
    // ASKABLE ones. The note has to say so and give the command with which an administrator can
    // look.
    QVERIFY2(notes.find("eth0: zone home (by interface); 33333/udp let in: unknown, run `sudo firewall-cmd "
                        "--zone='home' --list-all`")
                 != std::string::npos,
             notes.c_str());
    // A trusted zone lets everything in: only eth0's zone is a finding.
    QCOMPARE(report.findings.size(), 1u);
    const core::Finding &finding = report.findings.front();
    QCOMPARE(finding.certainty, core::Certainty::Possible);
    QVERIFY(finding.fix.find("`sudo firewall-cmd --zone='home' --add-port=33333/udp`") != std::string::npos);
    // Both commands are needed: without --permanent the port is open at once but only until
    // firewalld reloads, and with it the port is written down but not opened yet.
    QVERIFY(finding.fix.find("`sudo firewall-cmd --permanent --zone='home' --add-port=33333/udp`")
            != std::string::npos);
}

void TestFirewalldZones::notRunning()
{
    // No own() before this: the fake is on the bus, but nobody holds firewalld's name.
    const core::FirewalldZones zones = ask({{"eth0", {"10.0.1.0/24"}}});
    QCOMPARE(zones.state, core::FirewalldZones::State::NotRunning);
    // Not even asked: a call to its name could start it.
    QVERIFY(m_firewalld->calls.isEmpty());
    QVERIFY(core::checkFirewalld(zones, PORT).findings.empty());
}

void TestFirewalldZones::askedAgainForgetsTheLastAnswers()
{
    // The window asks at every discovery, with the same query.
    m_firewalld->sourceZones[QStringLiteral("10.0.1.0/24")] = QStringLiteral("internal");
    QVERIFY(m_firewalld->own());
    // Kept for both rounds, unlike in ask(), which makes a new query each time and so could not
    // show answers left from the last one.
    core::FirewalldQuery query;
    QSignalSpy finished(&query, &core::FirewalldQuery::finished);
    query.start({{"eth0", {"10.0.1.0/24"}}});
    QVERIFY(finished.wait(ANSWER_WAIT_MS));
    QCOMPARE(query.zones().zones.front().zone, std::string("internal"));

    m_firewalld->sourceZones.clear();
    query.start({{"eth0", {"10.0.1.0/24"}}});
    // start() has to take back the finished state at once; until the signal comes, a caller would
    // otherwise take the old answers for new.
    QVERIFY(!query.isFinished());
    QVERIFY(finished.wait(ANSWER_WAIT_MS));
    // With the source gone and no interface zone set, only the default is left. A kept answer
    // would still say "internal".
    QCOMPARE(query.zones().zones.front().zone, std::string("public"));
    QCOMPARE(query.zones().zones.front().boundBy, std::string("default"));
}

void TestFirewalldZones::silentFirewalldEndsInTime()
{
    // The fake notes the call and sends nothing back, so only the query's own time-outs can end
    // it, well within the wait in ask().
    m_firewalld->silent = true;
    QVERIFY(m_firewalld->own());
    const core::FirewalldZones zones = ask({{"eth0", {"10.0.1.0/24"}}});
    // Running means that the name has an owner, not that it answers; the error and the empty zone
    // tell the rest.
    QCOMPARE(zones.state, core::FirewalldZones::State::Running);
    QVERIFY(!zones.error.empty());
    QVERIFY(zones.zones.front().zone.empty());
    const core::CheckReport report = core::checkFirewalld(zones, PORT);
    QVERIFY(report.findings.empty());
}

void TestFirewalldZones::hugeRepliesAreRefused_data()
{
    QTest::addColumn<QString>("defaultZone");
    QTest::addColumn<int>("sources"); // of one active zone, 16 characters each
    QTest::addColumn<bool>("refused");

    constexpr qsizetype limit = qsizetype(core::FirewalldQuery::REPLY_LIMIT);
    // The message's header and framing take less than this.
    constexpr qsizetype framing = 1024;
    // Each z takes one byte in the message, so the text is 1024 bytes short of the bound and the
    // header has to fit into those.
    QTest::newRow("a default zone just within the bound") << QString(limit - framing, u'z') << 0 << false;
    // The name alone fills the bound, and the header takes the reply over it.
    QTest::newRow("a default zone just over it") << QString(limit, u'z') << 0 << true;
    QTest::newRow("a huge default zone") << QString(8 * limit, u'z') << 0 << true;
    // 16 characters and their length, end and padding: 24 bytes each.
    QTest::newRow("active zones of a million sources") << QStringLiteral("public") << (1 << 20) << true;
}

// A system bus anyone may run in its place (DBUS_SYSTEM_BUS_ADDRESS) can
// answer with hundreds of megabytes; nothing over the bound is taken in.
void TestFirewalldZones::hugeRepliesAreRefused()
{
    QFETCH(QString, defaultZone);
    QFETCH(int, sources);
    QFETCH(bool, refused);

    m_firewalld->defaultZone = defaultZone;
    // For the rows with 0 sources this is an empty list, so "work" is active but holds no network
    // and the default zone applies.
    QStringList many(sources, QStringLiteral("10.0.0.0/16,abcd"));
    m_firewalld->activeZones[QStringLiteral("work")] = {{QStringLiteral("sources"), many}};
    QVERIFY(m_firewalld->own());

    const core::FirewalldZones zones = ask({{"eth0", {"10.0.1.0/24"}}});
    QCOMPARE(zones.state, core::FirewalldZones::State::Running);
    // Where nothing is refused the zone is the long default name itself, so a reply near the bound
    // must also come through.
    QCOMPARE(zones.zones.front().zone.empty(), refused);
    QVERIFY2(QString::fromStdString(zones.error).contains(QStringLiteral("a reply over 1 MiB")) == refused,
             zones.error.c_str());
    if (!refused)
        return;
    const core::CheckReport report = core::checkFirewalld(zones, PORT);
    QVERIFY(report.findings.empty());
    QCOMPARE(report.notes.back(), std::string("eth0: zone unknown"));

    // The next round asks on a connection of its own again.
    m_firewalld->defaultZone = QStringLiteral("public");
    m_firewalld->activeZones.clear();
    // Shows that a refused reply does no lasting harm: the same fake, now with short answers, is
    // heard by the next query.
    QCOMPARE(ask({{"eth0", {"10.0.1.0/24"}}}).defaultZone, std::string("public"));
}

// No window is needed, but QtDBus and the waits above need the event loop of a QCoreApplication.
QTEST_GUILESS_MAIN(TestFirewalldZones)
#include "tst_firewalldzones.moc"
