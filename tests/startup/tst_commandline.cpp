// Which arguments the program answers itself before anything else is made:
// --help and --version; everything else, Qt's own options included, runs it.

#include "ui/shell/CommandLine.h"

#include <QTest>

namespace {
// Runs stands for an empty optional from commandLineReply, the other two for the kind of text it
// returned.
enum class Reply { Runs, Help, Version };
}

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reply_data();
    void reply();
    void texts();
};

void TestCommandLine::reply_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the program's name
    QTest::addColumn<Reply>("expected");

    QTest::newRow("none") << QStringList{} << Reply::Runs;
    QTest::newRow("--help") << QStringList{"--help"} << Reply::Help;
    QTest::newRow("-h") << QStringList{"-h"} << Reply::Help;
    QTest::newRow("-?") << QStringList{"-?"} << Reply::Help;
    QTest::newRow("--version") << QStringList{"--version"} << Reply::Version;
    QTest::newRow("-v") << QStringList{"-v"} << Reply::Version;
    // --version comes first here, so the row fails if the first option found decided the reply.
    QTest::newRow("help wins") << QStringList{"--version", "--help"} << Reply::Help;
    // The search has to get past -platform and its value and still find --version.
    QTest::newRow("after Qt's option") << QStringList{"-platform", "offscreen", "--version"} << Reply::Version;
    QTest::newRow("-platform") << QStringList{"-platform", "offscreen"} << Reply::Runs;
    // Read letter by letter they would hold -h and -v.
    QTest::newRow("-stylesheet") << QStringList{"-stylesheet", "style.qss"} << Reply::Runs;
    QTest::newRow("-reverse") << QStringList{"-reverse"} << Reply::Runs;
    QTest::newRow("an unknown option") << QStringList{"--no-such-option"} << Reply::Runs;
    // A bare -- ends the options, so the --help after it is a plain argument.
    QTest::newRow("after --") << QStringList{"--", "--help"} << Reply::Runs;
}

void TestCommandLine::reply()
{
    QFETCH(QStringList, arguments);
    QFETCH(Reply, expected);
    // The rows leave out the program's name, so it goes in front here, as in the list a real start
    // has.
    const std::optional<QString> text = ui::commandLineReply(QStringList{"pellar-udp"} + arguments);
    // Help is told by its first word and any other text counts as Version; texts() holds the exact
    // version line.
    const Reply got = !text ? Reply::Runs : text->startsWith(QStringLiteral("Usage")) ? Reply::Help : Reply::Version;
    QCOMPARE(got, expected);
}

void TestCommandLine::texts()
{
    // The folder in front of the program's name must not show in the reply.
    QCOMPARE(ui::commandLineReply({"/usr/bin/pellar-udp", "--version"}),
             std::optional<QString>(QStringLiteral("pellar-udp " PELLAR_VERSION "\n")));
    // No reply becomes an empty string, so the check below fails with a message instead of reading
    // an empty optional.
    const QString help = ui::commandLineReply({"./pellar-udp", "--help"}).value_or(QString());
    QVERIFY2(help.startsWith(QStringLiteral("Usage: pellar-udp [options]\n")), qPrintable(help));
    // The trailing blanks count: both option columns are 16 characters wide, 14 + 2 here and 13 +
    // 3 below.
    QVERIFY2(help.contains(QStringLiteral("  -h, --help, -?  ")), qPrintable(help));
    QVERIFY2(help.contains(QStringLiteral("  -v, --version   ")), qPrintable(help));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
