// pellar-ctl discover against simulated units in the private network: each
// unit listed once, for people, in JSON and in CSV, and no unit at all.

#include "CtlPrograms.h"
#include "CtlRun.h"
#include "UnitSimProcess.h"

#include <QJsonArray>
#include <QTest>

// Runs pellar-ctl discover and checks its listing and exit code. The three output formats go
// through one data-driven test, which reduces each to the same "address port interface name"
// lines, so a single expected list serves them all. The case without units starts no simulator and
// expects a failure code instead.
class TestCtlDiscover final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void discoverListsEachUnitOnce_data();
    void discoverListsEachUnitOnce();
    void discoverWithoutUnits();
};

void TestCtlDiscover::initTestCase()
{
    verifyCtlAndSimulatorBuilt();
}

void TestCtlDiscover::discoverListsEachUnitOnce_data()
{
    QTest::addColumn<QString>("format");

    // An empty format means no option is added to the command line, which selects the aligned
    // table.
    QTest::newRow("for people") << QString();
    QTest::newRow("JSON") << "--json";
    QTest::newRow("CSV") << "--csv";
}

void TestCtlDiscover::discoverListsEachUnitOnce()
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
        // The split is at \n alone, so the CSV header keeps the \r of its CRLF line end; trimmed()
        // takes it off the rows below.
        const QByteArray header
            = format.isEmpty() ? "ADDRESS    PORT   INTERFACE  NAME" : "address,source_port,interface,name\r";
        QCOMPARE(lines.first(), header);
        // Output that ends in a newline splits into a last, empty element. Five units give 7
        // elements, and mid(1, 5) leaves out the header and that empty one.
        for (const QByteArray &line : lines.mid(1, lines.size() - 2))
            listed << QString::fromUtf8(format.isEmpty() ? line.simplified() : line.trimmed().replace(',', ' '));
        // Without the final newline, the slice above would have dropped a unit's row.
        QCOMPARE(lines.last(), QByteArray());
    }
    // The lists are compared whole, so a repeated, missing or reordered unit fails.
    QCOMPARE(listed, (QStringList{"127.0.0.2 33334 lo UNIT-1", "127.0.0.3 33334 lo UNIT-2", "127.0.0.4 33334 lo UNIT-3",
                                  "127.0.0.5 33334 lo UNIT-4", "127.0.0.6 33334 lo UNIT-5"}));
}

void TestCtlDiscover::discoverWithoutUnits()
{
    const CtlResult result = runCtl({"discover", "--wait", "0.2", "--json"});
    QCOMPARE(result.exitCode, 3);
    QCOMPARE(result.json().value(QStringLiteral("units")).toArray().size(), 0);
    QVERIFY2(result.errors.contains("no unit answered"), result.said());
}

QTEST_GUILESS_MAIN(TestCtlDiscover)
#include "tst_ctldiscover.moc"
