// pellar-ctl doctor and the system it asks, in the private network: what it
// finds with units, with none and with the port held, for people and in
// JSON; the programs it runs are the system's, whatever PATH says; an
// interface whose name is not UTF-8 is asked about by its own bytes, and one
// whose name holds control characters is shown in escapes.

#include "ControlCharacters.h"
#include "CtlPrograms.h"
#include "CtlRun.h"
#include "UdpPeer.h"
#include "UnitSimProcess.h"
#include "core/message/UnitMessage.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

const QString BIND_TEXT
    = QStringLiteral("Socket konnte nicht gebunden werden. Adresse und Port werden bereits benutzt.");

// One end of a veth pair that can broadcast (10.9.9.1/24), named by the
// bytes a printf format makes, with more of the shell's commands after it
// ("$name" in them); its peer, peer0, goes at the end of the case.
class VethLink final
{
public:
    explicit VethLink(const QString &nameFormat, const QString &then = {})
    {
        // Through a shell: QProcess takes text, and the name is bytes.
        QString setUp = QStringLiteral(R"(name=$(printf '%1')
ip link add name "$name" type veth peer name peer0 || exit 2
ip addr add 10.9.9.1/24 broadcast 10.9.9.255 dev "$name" && ip link set peer0 up && ip link set "$name" up)")
                            .arg(nameFormat);
        if (!then.isEmpty())
            setUp += QStringLiteral(" &&\n") + then;
        m_made = QProcess::execute(QStringLiteral("sh"), {"-c", setUp});
    }
    ~VethLink()
    {
        if (!unsupported())
            QProcess::execute(QStringLiteral("ip"), {"link", "del", "peer0"});
    }
    VethLink(const VethLink &) = delete;
    VethLink &operator=(const VethLink &) = delete;

    // This network namespace cannot make veth links.
    bool unsupported() const { return m_made == 2; }
    // The shell's exit code: 0 when the link is up with its address.
    int made() const { return m_made; }

private:
    int m_made = -1;
};

} // namespace

class TestCtlDoctor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void doctor_data();
    void doctor();
    void noProgramFromPath();
    void nameThatIsNoUtf8();
    void doctorShowsAHostileInterfaceName();
};

void TestCtlDoctor::initTestCase()
{
    verifyCtlAndSimulatorBuilt();
}

void TestCtlDoctor::doctor_data()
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
    QTest::newRow("the port held") << true << true << 1
                                   << QStringList{"Port 33333: " + BIND_TEXT, "held by tst_ctldoctor (pid ",
                                                  "Discovery: not sent",
                                                  "Verdict: Most likely: UDP port 33333, where the answers arrive, "
                                                  "is held by tst_ctldoctor (pid ",
                                                  "Something is wrong"}
                                   << "port_held";
}

void TestCtlDoctor::doctor()
{
    QFETCH(bool, withUnits);
    QFETCH(bool, portHeld);
    QFETCH(int, exitCode);
    QFETCH(QStringList, findings);
    QFETCH(QString, verdictCause);
    UnitSimProcess sim;
    if (withUnits)
        QVERIFY(sim.start({"--units", "2"}));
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
    QCOMPARE(document.value("verdict").toObject().value("finding").toObject().value("cause").toString(), verdictCause);
}

// A folder put first in PATH would choose what doctor concludes.
void TestCtlDoctor::noProgramFromPath()
{
    QTemporaryDir folder;
    for (const QString &program : {QStringLiteral("ip"), QStringLiteral("nft")}) {
        QFile fake(folder.filePath(program));
        QVERIFY(fake.open(QIODevice::WriteOnly));
        fake.write("#!/bin/sh\ntouch \"$(dirname \"$0\")/ran-$(basename \"$0\")\"\n"
                   "echo 'broadcast 255.255.255.255 dev fake0'\n");
        fake.close();
        QVERIFY(fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", folder.path().toLocal8Bit() + ':' + path);
    const auto restore = qScopeGuard([&path] { qputenv("PATH", path); });

    const CtlResult doctor = runCtl({"doctor"});

    QCOMPARE(QDir(folder.path()).entryList({QStringLiteral("ran-*")}), QStringList());
    QVERIFY2(doctor.output.contains("route: broadcast 255.255.255.255 dev lo"), doctor.said());
    QVERIFY2(!doctor.output.contains("fake0"), doctor.said());
}

// QProcess would have handed ip the name as text, and text cannot hold
// these bytes: "Cannot find device" for a working interface.
void TestCtlDoctor::nameThatIsNoUtf8()
{
    const VethLink link(QStringLiteral(R"(b\377\376)"), QStringLiteral(R"(ip route add default dev "$name")"));
    if (link.unsupported())
        QSKIP("no veth links in this network namespace");
    QCOMPARE(link.made(), 0);

    const CtlResult doctor = runCtl({"doctor"});

    QVERIFY2(doctor.output.contains("\n  b\\xff\\xfe up\n    address 10.9.9.1/24, broadcast 10.9.9.255\n"
                                    "    route: broadcast 255.255.255.255 dev b\\xff\\xfe src 10.9.9.1 "),
             doctor.said());
    // The kind the kernel gives the link the internet's route leaves by.
    QVERIFY2(doctor.output.contains("\n  the way to the internet: 192.0.43.10 dev b\\xff\\xfe src 10.9.9.1 "),
             doctor.said());
    QVERIFY2(doctor.output.contains("\n  b\\xff\\xfe is a veth link\n"), doctor.said());
}

// Anyone with the right names an interface: here ESC, a screen clear and a
// byte that is no UTF-8, on one end of a veth pair that can broadcast.
void TestCtlDoctor::doctorShowsAHostileInterfaceName()
{
    const VethLink link(QStringLiteral(R"(e\033[2J\344)"));
    if (link.unsupported())
        QSKIP("no veth links in this network namespace");
    QCOMPARE(link.made(), 0);

    const CtlResult doctor = runCtl({"doctor"});

    const QString control = controlIn(doctor.output + doctor.errors, false);
    QVERIFY2(control.isEmpty(), qPrintable(control));
    QVERIFY2(doctor.output.contains("\n  e\\x1b[2J\\xe4 up\n    address 10.9.9.1/24, broadcast 10.9.9.255\n"),
             doctor.said());
    QVERIFY2(doctor.output.contains(" through e\\x1b[2J\\xe4"), doctor.said());
}

QTEST_GUILESS_MAIN(TestCtlDoctor)
#include "tst_ctldoctor.moc"
