// Every command line that pellar-ctl refuses ends with exit code 2 and a
// message saying why, and sends nothing: the units' port stays silent.

#include "CtlRun.h"
#include "UnitPortListener.h"

#include <QTest>

// Qt Test calls the _data slot first and then the test slot once for each row it added. The class
// is declared in a .cpp, so the .moc include at the end has to stay.
class TestCtlArguments : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusedAndNothingSent_data();
    void refusedAndNothingSent();
};

void TestCtlArguments::refusedAndNothingSent_data()
{
    QTest::addColumn<QStringList>("arguments");
    // A fragment of the message, not its full text, so wording around the fragment may change
    // without touching the row.
    QTest::addColumn<QString>("complaint");

    QTest::newRow("no command") << QStringList{} << "no command given";
    QTest::newRow("unknown command") << QStringList{"scan"} << "no command \"scan\"";
    QTest::newRow("get without ADDRESS") << QStringList{"get"} << "wants the ADDRESS";
    QTest::newRow("get 300.1.1.1") << QStringList{"get", "300.1.1.1"} << "is no IPv4 address";
    // In the resolver's old number forms the last part fills all remaining bytes: 10.1 is 10
    // followed by 1 spread over three bytes, hence 10.0.0.1.
    QTest::newRow("set 10.1 (the resolver would read 10.0.0.1)")
        << QStringList{"set", "10.1", "--ntp", "on"} << "the resolver would read it as 10.0.0.1";
    QTest::newRow("get 0x7f.1 (the resolver would read 127.0.0.1)")
        << QStringList{"get", "0x7f.1"} << "the resolver would read it as 127.0.0.1";
    // A leading zero means octal to the resolver, so 010 is 8.
    QTest::newRow("set 010.0.0.1 (the resolver would read 8.0.0.1)")
        << QStringList{"set", "010.0.0.1", "--ntp", "on"} << "the resolver would read it as 8.0.0.1";
    QTest::newRow("get a text no host has") << QStringList{"get", "unit/7"} << "nor a host name";
    QTest::newRow("discover with a bad wait") << QStringList{"discover", "--wait", "-0.5"} << "--wait wants";
    QTest::newRow("discover --json --csv") << QStringList{"discover", "--json", "--csv"} << "exclude each other";
    QTest::newRow("watch --csv") << QStringList{"watch", "--csv"} << "takes no --csv";
    QTest::newRow("doctor with an ADDRESS") << QStringList{"doctor", "127.0.0.2"} << "takes no ADDRESS";
    QTest::newRow("unknown option") << QStringList{"get", "127.0.0.2", "--verbose"} << "unknown option --verbose";
    QTest::newRow("set without a change") << QStringList{"set", "127.0.0.2"} << "at least one value";
    QTest::newRow("set --dhcp maybe") << QStringList{"set", "127.0.0.2", "--dhcp", "maybe"} << "on or off";
    QTest::newRow("set --ip 127.0.0.256")
        << QStringList{"set", "127.0.0.2", "--ip", "127.0.0.256"} << "--ip wants a dotted IPv4 address";
    // Eight letters and five make 13, one more than the limit.
    QTest::newRow("set a host name of 13")
        << QStringList{"set", "127.0.0.2", "--hostname", "thirteenchars"} << "at most 12 characters";
    // The euro sign is U+20AC, beyond U+00FF where Latin-1 ends. With five characters the name is
    // short enough, so length can't be the reason.
    QTest::newRow("set a host name beyond Latin-1")
        << QStringList{"set", "127.0.0.2", "--hostname", QString::fromUtf8("unit\u20AC")} << "Latin-1";
    QTest::newRow("set a host name with a CR from a CRLF file")
        << QStringList{"set", "127.0.0.2", "--hostname", "cam-7\r"} << "--hostname takes no control characters";
    QTest::newRow("set a value twice") << QStringList{"set", "127.0.0.2", "--ntp", "on", "--ntp", "off"}
                                       << "given twice";
    QTest::newRow("set, the last value missing")
        << QStringList{"set", "127.0.0.2", "--gateway"} << "--gateway wants a value";
}

void TestCtlArguments::refusedAndNothingSent()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, complaint);
    // The listener must exist before the program runs. Created after runCtl, it would miss
    // whatever was sent and the count of 0 would prove nothing.
    UnitPortListener units;

    const CtlResult result = runCtl(arguments);

    QCOMPARE(result.exitCode, 2);
    const QString errors = QString::fromUtf8(result.errors);
    // The prefix names the program, and the row's fragment shows that the line was refused for the
    // intended reason and not for another.
    QVERIFY2(errors.startsWith(QStringLiteral("pellar-ctl: ")) && errors.contains(complaint), result.said());
    QVERIFY2(errors.contains(QStringLiteral("Try 'pellar-ctl --help'.")), result.said());
    // The complaint belongs on standard error alone; a script that reads standard output must not
    // find text there to take for a result.
    QCOMPARE(result.output, QByteArray());
    // Loopback delivers as it sends: anything sent would be waiting now.
    QCOMPARE(units.count(), 0);
}

QTEST_GUILESS_MAIN(TestCtlArguments)
#include "tst_ctlarguments.moc"
