// pellar-ctl apply --results naming a device node, as a root's script names
// /dev/null or /dev/full: the node is written into and stays a device, and a
// device that takes nothing is reported. The nodes are made on a tmpfs of
// this process's own mount namespace, only as real root; pellar-ctl runs in
// a private network of its own (scripts/in-netns), as this test sends nothing
// and is not in one.

#include "CtlRun.h"
#include "DeviceNodes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestCtlDeviceTargets final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesResultsIntoDevice_data();
    void writesResultsIntoDevice();
};

void TestCtlDeviceTargets::writesResultsIntoDevice_data()
{
    QTest::addColumn<bool>("full");
    QTest::addColumn<QByteArray>("complaint"); // empty: none

    QTest::newRow("null") << false << QByteArray();
    QTest::newRow("full") << true << QByteArray(": No space left on device\n");
}

void TestCtlDeviceTargets::writesResultsIntoDevice()
{
    QFETCH(bool, full);
    QFETCH(QByteArray, complaint);
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("devices")));
    const DeviceNodes nodes(folder.filePath(QStringLiteral("devices")));
    if (!nodes.unmadeReason().isEmpty())
        QSKIP(qPrintable("no device nodes to write into: " + nodes.unmadeReason()));
    const QString plan = folder.filePath(QStringLiteral("plan.csv"));
    QFile planFile(plan);
    QVERIFY(planFile.open(QIODevice::WriteOnly) && planFile.write("mac,hostname\n02-00-7F-00-00-02,cam\n") > 0);
    planFile.close();
    const QString device = full ? nodes.full() : nodes.null();

    // No unit answers in the private network: the row is not found (3), and
    // its result still goes to the device.
    QProcess ctl;
    ctl.start(QStringLiteral(PELLAR_SOURCE_DIR "/scripts/in-netns"),
              {ctlPath(), "apply", plan, "--wait", "0", "--results", device});
    QVERIFY(ctl.waitForFinished(CTL_WAIT_MS));
    const QByteArray errors = ctl.readAllStandardError();

    QCOMPARE(ctl.exitStatus(), QProcess::NormalExit);
    QVERIFY2(ctl.exitCode() == 3, errors.constData());
    if (complaint.isEmpty())
        QCOMPARE(errors, QByteArray());
    else
        QCOMPARE(errors, "pellar-ctl: could not write the results to " + QFile::encodeName(device) + complaint);
    struct stat status {};
    QCOMPARE(::stat(QFile::encodeName(device).constData(), &status), 0);
    QVERIFY2(S_ISCHR(status.st_mode), "the device node was replaced");
    QCOMPARE(status.st_mode & 0777, mode_t(0666));
}

QTEST_GUILESS_MAIN(TestCtlDeviceTargets)
#include "tst_ctldevicetargets.moc"
