// The scripts that make private networks, run as a user runs them: what they
// refuse, the exit code they end with, and what they leave behind.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Upper limit for one script run. When it passes, run() leaves the exit code at -1, so a hanging
// script fails its row instead of blocking the test.
inline constexpr int RUN_MS = 60000;
const QString SCRIPTS = QStringLiteral(PELLAR_SOURCE_DIR "/scripts/");

// Stands in for ip: one interface besides lo, in a list long enough that a
// reader who stops at the first match leaves the writer to die of SIGPIPE.
const QByteArray FAKE_IP = R"(#!/bin/sh
if [ "$1 $2 $3" = "-o link show" ]; then
    echo "1: lo: <LOOPBACK,UP,LOWER_UP> mtu 65536"
    seq 2 20000 | sed 's/.*/&: veth&: <BROADCAST,MULTICAST,UP> mtu 1500/'
fi
)";

// The result of one script run. exitCode stays -1 if the script did not start, ran out of time or
// was ended by a signal; no row expects -1, so none of these can pass for a real exit.
struct Run {
    int exitCode = -1;
    QString output;
    QString errors;
};

// Runs a script to its end on top of this test's own environment. Each setting is split at its
// first '=': "PATH=/x:/y" sets PATH, while "TWO_LANS_FILE=" has an empty value and removes the
// variable.
Run run(const QString &script, const QStringList &arguments, const QStringList &environment = {})
{
    QProcess process;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const QString &setting : environment) {
        const QString name = setting.section('=', 0, 0);
        // Takes everything after the first '=', so a value that itself contains '=' stays whole.
        const QString value = setting.section('=', 1);
        if (value.isEmpty())
            variables.remove(name);
        else
            variables.insert(name, value);
    }
    process.setProcessEnvironment(variables);
    // The script is named by its path, so a changed PATH affects only the commands the script
    // looks up, not which script starts.
    process.start(SCRIPTS + script, arguments);
    Run result;
    if (process.waitForFinished(RUN_MS) && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    // Read after a failed run too, so that a row can show what the script complained about.
    result.output = QString::fromUtf8(process.readAllStandardOutput());
    result.errors = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace

// initTestCase() puts a fake ip and a fake topology into one folder, and the rows of refusals()
// point the scripts at them through PATH or TWO_LANS_FILE. endsWithItsCommand() uses neither and
// lets two-lans build its real networks.
class TestNetworkScripts final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void refusals_data();
    void refusals();
    void endsWithItsCommand_data();
    void endsWithItsCommand();

private:
    // Shared by all rows and removed with the test object.
    QTemporaryDir m_fakes;
};

void TestNetworkScripts::initTestCase()
{
    QVERIFY(m_fakes.isValid());
    QFile ip(m_fakes.filePath(QStringLiteral("ip")));
    QVERIFY(ip.open(QIODevice::WriteOnly));
    ip.write(FAKE_IP);
    ip.close();
    // Without the execute bit the search through PATH would pass over this file and find the
    // system's ip.
    QVERIFY(ip.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

    // A topology whose unit namespace is this test's own: not one that
    // scripts/two-lans made.
    QFile topology(m_fakes.filePath(QStringLiteral("topology")));
    QVERIFY(topology.open(QIODevice::WriteOnly));
    // %1, the folder, is filled in at all three places by the first arg(). The holder is this
    // test's process, which is running, so what does not fit is the namespace net:[1].
    topology.write(QStringLiteral("TWO_LANS_DIR=%1\nTWO_LANS_SIM=/bin/true\nTWO_LANS_UNITS=a5\n"
                                  "UNIT_A5_LAN=a\nUNIT_A5_ADDR=10.0.1.5\nUNIT_A5_PREFIX=24\nUNIT_A5_NAME=UNIT-A5\n"
                                  "UNIT_A5_ANSWERS=unicast\nUNIT_A5_LOG=%1/a5.log\nUNIT_A5_STATE=%1/a5.state\n"
                                  "UNIT_A5_HOLDER=%2\nUNIT_A5_NETNS=net:[1]\n")
                       .arg(m_fakes.path())
                       .arg(QCoreApplication::applicationPid())
                       .toUtf8());
}

void TestNetworkScripts::refusals_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment"); // NAME=value; NAME= removes it
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("complaint");

    // The fake comes first and hides the system's ip; the rest of PATH stays because the scripts
    // and the fake itself need other commands, such as seq and sed.
    const QString fakeIpFirst = "PATH=" + m_fakes.path() + ':' + qEnvironmentVariable("PATH");
    const QString fakeTopology = "TWO_LANS_FILE=" + m_fakes.filePath(QStringLiteral("topology"));

    QTest::newRow("in-netns: an interface besides lo")
        << "in-netns" << QStringList{"true"} << QStringList{fakeIpFirst} << 1 << "an interface other than lo";
    QTest::newRow("two-lans: an interface besides lo")
        << "two-lans" << QStringList{"true"} << QStringList{fakeIpFirst} << 1 << "an interface other than lo";
    QTest::newRow("two-lans: unknown unit set")
        << "two-lans" << QStringList{"--units", "three", "true"} << QStringList{} << 2 << "no unit set \"three\"";
    // Removes the variable, since this test may itself have been started under two-lans and would
    // pass it on.
    QTest::newRow("two-lans-unit: outside two-lans")
        << "two-lans-unit" << QStringList{"start", "a5"} << QStringList{"TWO_LANS_FILE="} << 1
        << "not inside scripts/two-lans";
    QTest::newRow("two-lans-unit: a namespace two-lans did not make")
        << "two-lans-unit" << QStringList{"start", "a5"} << QStringList{fakeTopology} << 1 << "namespace is gone";
    QTest::newRow("two-lans-unit: exec in a namespace two-lans did not make")
        << "two-lans-unit" << QStringList{"exec", "a5", "true"} << QStringList{fakeTopology} << 1
        << "namespace is gone";
    // The fake topology lists only a5, so b7 is unknown there.
    QTest::newRow("two-lans-unit: a unit that is not there")
        << "two-lans-unit" << QStringList{"start", "b7"} << QStringList{fakeTopology} << 1 << "no unit \"b7\"";
}

void TestNetworkScripts::refusals()
{
    QFETCH(QString, script);
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(int, exitCode);
    QFETCH(QString, complaint);

    const Run result = run(script, arguments, environment);
    // Checked before the exit code, so that a failure prints the script's own error output.
    QVERIFY2(result.errors.contains(complaint), qPrintable(result.errors));
    QCOMPARE(result.exitCode, exitCode);
}

void TestNetworkScripts::endsWithItsCommand_data()
{
    QTest::addColumn<bool>("ownFolder"); // --dir given
    QTest::addColumn<int>("exitCode");

    // The codes differ, so a script that ended with a fixed code of its own could not pass every
    // row.
    QTest::newRow("success, folder given") << true << 0;
    QTest::newRow("failure, folder given") << true << 3;
    QTest::newRow("failure, temporary folder") << false << 5;
}

void TestNetworkScripts::endsWithItsCommand()
{
    QFETCH(bool, ownFolder);
    QFETCH(int, exitCode);
    QTemporaryDir folder;
    QStringList arguments;
    if (ownFolder)
        arguments << "--dir" << folder.path();
    // No shell handles these arguments on the way, so $TWO_LANS_DIR is expanded only by the inner
    // sh, with the value two-lans gives it. The output is therefore the folder in use.
    arguments << "sh"
              << "-c" << QStringLiteral("echo \"$TWO_LANS_DIR\"; exit %1").arg(exitCode);

    const Run result = run(QStringLiteral("two-lans"), arguments);
    QCOMPARE(result.exitCode, exitCode);
    const QString used = result.output.trimmed();
    if (!ownFolder) {
        // An empty path does not exist either, so without the first check a command that printed
        // nothing would pass as a removed folder.
        QVERIFY2(!used.isEmpty() && !QFileInfo::exists(used), qPrintable(used));
        return;
    }
    QCOMPARE(used, folder.path());
    // Every unit was stopped, not killed: its log ends with the final state.
    for (const QString unit : {"a5", "b7", "b100"}) {
        QFile log(folder.filePath(unit + QStringLiteral(".log")));
        QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(log.fileName()));
        QVERIFY2(log.readAll().contains("final state:"), qPrintable(log.fileName()));
    }
    // No process id file may remain once the script has ended.
    QCOMPARE(QDir(folder.path()).entryList({"*.pid"}), QStringList{});
}

QTEST_GUILESS_MAIN(TestNetworkScripts)
#include "tst_networkscripts.moc"
