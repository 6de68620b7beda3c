// pellar-ctl doctor and the system it asks, in the private network: the
// programs it runs are the system's, whatever PATH says, and an interface
// whose name is not UTF-8 is asked about by its own bytes.

#include "CtlPrograms.h"
#include "CtlRun.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

class TestCtlDoctor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void noProgramFromPath();
    void nameThatIsNoUtf8();
};

void TestCtlDoctor::initTestCase()
{
    verifyCtlBuilt();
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
    // Through a shell: QProcess takes text, and the name is bytes.
    const QString setUp = QStringLiteral(R"(name=$(printf 'b\377\376')
ip link add name "$name" type veth peer name peer0 || exit 2
ip addr add 10.9.9.1/24 broadcast 10.9.9.255 dev "$name" && ip link set peer0 up && ip link set "$name" up &&
ip route add default dev "$name")");
    const int made = QProcess::execute(QStringLiteral("sh"), {"-c", setUp});
    if (made == 2)
        QSKIP("no veth links in this network namespace");
    const auto removeLink = qScopeGuard([] { QProcess::execute(QStringLiteral("ip"), {"link", "del", "peer0"}); });
    QCOMPARE(made, 0);

    const CtlResult doctor = runCtl({"doctor"});

    QVERIFY2(doctor.output.contains("\n  b\\xff\\xfe up\n    address 10.9.9.1/24, broadcast 10.9.9.255\n"
                                    "    route: broadcast 255.255.255.255 dev b\\xff\\xfe src 10.9.9.1 "),
             doctor.said());
    // The kind the kernel gives the link the internet's route leaves by.
    QVERIFY2(doctor.output.contains("\n  the way to the internet: 192.0.43.10 dev b\\xff\\xfe src 10.9.9.1 "),
             doctor.said());
    QVERIFY2(doctor.output.contains("\n  b\\xff\\xfe is a veth link\n"), doctor.said());
}

QTEST_GUILESS_MAIN(TestCtlDoctor)
#include "tst_ctldoctor.moc"
