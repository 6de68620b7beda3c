// pellar-ctl's failures before anything is sent, in the private network: a
// port that another process holds fails every command that listens, naming
// the holder, and output that cannot be written fails every command, each
// with exit code 1 and a message.

#include "CtlPrograms.h"
#include "CtlRun.h"
#include "UdpPeer.h"
#include "UnitPortListener.h"
#include "core/message/UnitMessage.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QTest>

namespace {

const QString BIND_TEXT
    = QStringLiteral("Socket konnte nicht gebunden werden. Adresse und Port werden bereits benutzt.");

} // namespace

class TestCtlFailures final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void heldPortIsASocketFailure_data();
    void heldPortIsASocketFailure();
    void unwritableOutputFails_data();
    void unwritableOutputFails();
};

void TestCtlFailures::initTestCase()
{
    verifyCtlAndSimulatorBuilt();
}

void TestCtlFailures::heldPortIsASocketFailure_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("discover") << QStringList{"discover"};
    QTest::newRow("get") << QStringList{"get", "127.0.0.2"};
    QTest::newRow("set") << QStringList{"set", "127.0.0.2", "--ntp", "off"};
    QTest::newRow("watch") << QStringList{"watch", "--json"};
}

void TestCtlFailures::heldPortIsASocketFailure()
{
    QFETCH(QStringList, arguments);
    const UdpPeer program("0.0.0.0", core::LISTEN_PORT);
    UnitPortListener units;

    const CtlResult result = runCtl(arguments);

    QCOMPARE(result.exitCode, 1);
    const QString errors = QString::fromUtf8(result.errors);
    QVERIFY2(errors.contains(QStringLiteral("pellar-ctl: ") + BIND_TEXT), result.said());
    // This test holds the port: the hint names it.
    QVERIFY2(errors.contains(QStringLiteral("port 33333 is in use by tst_ctlfailures (pid %1); close pellar-udp")
                                 .arg(QCoreApplication::applicationPid())),
             result.said());
    QCOMPARE(units.count(), 0);
}

void TestCtlFailures::unwritableOutputFails_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("closed"); // else /dev/full
    QTest::addColumn<QString>("complaint");

    const QString full = QStringLiteral("pellar-ctl: write error: No space left on device\n");
    // Closed at the start, descriptor 1 must not become the socket, whose
    // write would fail otherwise (or, connected, reach the network).
    const QString closed = QStringLiteral("pellar-ctl: write error: Bad file descriptor\n");
    QTest::newRow("discover --json, full") << QStringList{"discover", "--wait", "0.1", "--json"} << false << full;
    QTest::newRow("discover --csv, closed") << QStringList{"discover", "--wait", "0.1", "--csv"} << true << closed;
    QTest::newRow("get, full") << QStringList{"get", "127.0.0.9", "--timeout", "0.1"} << false << full;
    QTest::newRow("doctor, closed") << QStringList{"doctor"} << true << closed;
    QTest::newRow("--help, full") << QStringList{"--help"} << false << full;
    QTest::newRow("--version, closed") << QStringList{"--version"} << true << closed;
}

void TestCtlFailures::unwritableOutputFails()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, closed);
    QFETCH(QString, complaint);
    QProcess ctl;
    if (closed)
        ctl.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
    else
        ctl.setStandardOutputFile(QStringLiteral("/dev/full"));

    ctl.start(ctlPath(), arguments);

    QVERIFY(ctl.waitForFinished(CTL_WAIT_MS));
    const QByteArray errors = ctl.readAllStandardError();
    QCOMPARE(ctl.exitStatus(), QProcess::NormalExit);
    QVERIFY2(ctl.exitCode() == 1, errors.constData());
    QVERIFY2(errors.endsWith(complaint.toUtf8()), errors.constData());
}

QTEST_GUILESS_MAIN(TestCtlFailures)
#include "tst_ctlfailures.moc"
