// pellar-ctl inventory against simulated units in the private network: one
// row per unit keyed by MAC, a shared address flagged, items without answer
// named and asked twice, and every unit read at once.

#include "CtlPrograms.h"
#include "CtlRun.h"
#include "UnitSimProcess.h"

#include <QJsonArray>
#include <QTest>

namespace {

// The columns in their order. The names double as the keys of a JSON row, so a changed column has
// to be changed in both formats and in startRow().
const QByteArray CSV_HEADER = "mac,address,interface,name,dhcp,ntp,hostname,ip,netmask,gateway,ntp_server,status";
const QStringList CSV_KEYS = QString::fromLatin1(CSV_HEADER).split(u',');
constexpr int QUERIES = 8;
// Each unit's queries are 50 ms apart; the simulator stamps them after its
// own scheduling.
constexpr int QUERY_GAP_LOWER_BOUND_MS = 40;

// Unit k of the simulator as it starts, as an inventory's CSV row.
QString startRow(int unit, const QString &status = QStringLiteral("ok"))
{
    // The last MAC byte is the unit number plus one, as two upper-case hex digits: unit 1 gives 02
    // and unit 9 gives 0A.
    const QString mac
        = QStringLiteral("02-00-7F-00-00-") + QString::number(unit + 1, 16).rightJustified(2, u'0').toUpper();
    const QString address = QStringLiteral("127.0.0.%1").arg(unit + 1);
    // The cells follow the order of CSV_HEADER. Rows that differ from the start are made from this
    // text with replace().
    return QStringList{mac,
                       address,
                       "lo",
                       QStringLiteral("UNIT-%1").arg(unit),
                       "off",
                       "on",
                       QStringLiteral("unit%1").arg(unit),
                       address,
                       "255.0.0.0",
                       "127.0.0.1",
                       "127.0.0.1",
                       status}
        .join(u',');
}

// A JSON row as its CSV line, to hold the two formats to one another.
QString csvOf(const QJsonObject &row)
{
    // Cells are joined without quoting, which is enough as long as no value holds a comma or a
    // quote. A null, as for an unanswered item, becomes an empty cell, just as in the CSV.
    QStringList cells;
    for (const QString &key : CSV_KEYS) {
        const QJsonValue value = row.value(key);
        if (value.isObject())
            cells << (value.toObject().value("on").toBool() ? "on" : "off");
        else
            cells << value.toString();
    }
    return cells.join(u',');
}

} // namespace

// The tests start their own simulator with the units they need, except noUnit(), which starts
// none.
class TestCtlInventory final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void listsEachUnitOnceByMac_data();
    void listsEachUnitOnceByMac();
    void readsEveryUnitAtOnce();
    void namesFromUnitsAreMadeSafe();
    void noUnit();
};

void TestCtlInventory::initTestCase()
{
    verifyCtlAndSimulatorBuilt();
}

void TestCtlInventory::listsEachUnitOnceByMac_data()
{
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<QStringList>("rows"); // CSV, in order
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("complaint");

    // The complaint column is looked for on standard error in all three formats, so the count of
    // repeated queries is expected even when nothing had to be repeated.
    QTest::newRow("five units") << QStringList{"--units", "5"}
                                << QStringList{startRow(1), startRow(2), startRow(3), startRow(4), startRow(5)} << 0
                                << "0 queries asked a second time";
    // One name, one address: told apart by nothing but their number of answers.
    QTest::newRow("two units at one address with one name: one row")
        << QStringList{"--units", "3", "--names", "FACTORY,UNIT-2,FACTORY", "--at", "3:127.0.0.2"}
        << QStringList{startRow(1, "conflict(2)").replace("UNIT-1", "FACTORY"), startRow(2)} << 0
        << "0 queries asked a second time";
    // Gateway and NTP server are both 127.0.0.1. The pattern reaches into the status so that only
    // the second of them is emptied.
    QTest::newRow("an item without answer: named, asked twice")
        << QStringList{"--units", "2", "--unanswered", "2:ntp-server"}
        << QStringList{startRow(1),
                       startRow(2, "incomplete:ntp_server").replace(",127.0.0.1,incomplete", ",,incomplete")}
        << 3 << "1 query asked a second time";
    // Only the MAC cell is followed by a comma in this spelling, so the replacement empties that
    // cell and keeps the rest of the row.
    QTest::newRow("a MAC without answer: no key, listed last")
        << QStringList{"--units", "3", "--unanswered", "1:mac"}
        << QStringList{startRow(2), startRow(3), startRow(1, "incomplete:mac").replace("02-00-7F-00-00-02,", ",")} << 3
        << "127.0.0.2 on lo: MAC did not answer";
    // Units 1, 2 and 3 get MACs ending in 09, 01 and 05, so the rows come as units 2, 3, 1. The
    // last is given in lower case with colons and is still expected in upper case with dashes.
    QTest::newRow("MACs given: in their order")
        << QStringList{"--units", "3", "--macs", "0A-00-00-00-00-09,0A-00-00-00-00-01,0a:00:00:00:00:05"}
        << QStringList{startRow(2).replace("02-00-7F-00-00-03", "0A-00-00-00-00-01"),
                       startRow(3).replace("02-00-7F-00-00-04", "0A-00-00-00-00-05"),
                       startRow(1).replace("02-00-7F-00-00-02", "0A-00-00-00-00-09")}
        << 0 << "0 queries asked a second time";
}

void TestCtlInventory::listsEachUnitOnceByMac()
{
    QFETCH(QStringList, simulator);
    QFETCH(QStringList, rows);
    QFETCH(int, exitCode);
    QFETCH(QString, complaint);
    UnitSimProcess sim;
    QVERIFY(sim.start(simulator));

    // Three separate inventories of the same simulator. Reading changes nothing in the units, so
    // all three have to agree.
    const CtlResult csv = runCtl({"inventory", "--wait", "0.3", "--csv"});
    const CtlResult json = runCtl({"inventory", "--wait", "0.3", "--json"});
    const CtlResult people = runCtl({"inventory", "--wait", "0.3"});

    for (const CtlResult *result : {&csv, &json, &people}) {
        QVERIFY2(result->exitCode == exitCode, result->said());
        QVERIFY2(result->errors.contains(complaint.toUtf8()), result->said());
    }
    QList<QByteArray> lines = csv.output.split('\n');
    // The output ends with a line feed, so splitting leaves an empty last element; it is checked
    // and taken off before the rows are compared.
    QCOMPARE(lines.takeLast(), QByteArray());
    QCOMPARE(lines.takeFirst(), CSV_HEADER + '\r');
    QStringList csvRows;
    // The split was at the line feed, so each line still ends in a carriage return, which is cut
    // off here.
    for (const QByteArray &line : lines)
        csvRows << QString::fromUtf8(line.chopped(1));
    QCOMPARE(csvRows, rows);

    // A parse error is reported with its text; otherwise broken JSON would only show as a list
    // without rows.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json.output, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QStringList jsonRows;
    for (const QJsonValue &row : document.array())
        jsonRows << csvOf(row.toObject());
    QCOMPARE(jsonRows, rows);

    // For people: a header, then one row each, its status last.
    const QList<QByteArray> shown = people.output.trimmed().split('\n');
    // Trimming takes off the last line end, so the count is the header plus one line per row.
    QCOMPARE(shown.size(), rows.size() + 1);
    QVERIFY2(shown.first().startsWith("MAC "), people.said());
    // Only the status, the last cell of the CSV row, is compared, for instance "conflict(2)"; the
    // other columns are laid out differently for people.
    for (qsizetype row = 0; row < rows.size(); ++row)
        QVERIFY2(shown[row + 1].endsWith(rows[row].section(u',', -1).toUtf8()), people.said());
}

void TestCtlInventory::readsEveryUnitAtOnce()
{
    constexpr int UNITS = 5;
    UnitSimProcess sim;
    QVERIFY(sim.start({"--units", QString::number(UNITS)}));

    const CtlResult result = runCtl({"inventory", "--wait", "0.3", "--json"});

    QVERIFY2(result.exitCode == 0, result.said());
    QCOMPARE(QJsonDocument::fromJson(result.output).array().size(), UNITS);
    // Per unit: the eight queries, unicast, one pause apart.
    QHash<QString, QList<Received>> queries;
    // The simulator has to be stopped before its record is read, so that the list is final.
    sim.stop();
    // Broadcasts are left out, which leaves the queries to single units, grouped by the address
    // they went to.
    for (const Received &datagram : sim.received())
        if (datagram.to != QLatin1String("255.255.255.255"))
            queries[datagram.to].append(datagram);
    QCOMPARE(queries.size(), UNITS);
    for (const QList<Received> &unit : std::as_const(queries)) {
        QCOMPARE(unit.size(), QUERIES);
        // Starts at 1 so that each query has one before it: eight queries give seven gaps to
        // check.
        for (qsizetype i = 1; i < unit.size(); ++i)
            QVERIFY2(unit[i - 1].at.msecsTo(unit[i].at) >= QUERY_GAP_LOWER_BOUND_MS,
                     qPrintable(QStringLiteral("%1 ms").arg(unit[i - 1].at.msecsTo(unit[i].at))));
    }
    // In parallel: every unit had its first query before any had its second.
    QTime lastFirst, firstSecond = QTime(23, 59, 59, 999);
    for (const QList<Received> &unit : std::as_const(queries)) {
        // lastFirst starts as a null QTime, which compares below every valid time, and firstSecond
        // at the last millisecond of the day, so the first unit replaces both.
        lastFirst = std::max(lastFirst, unit[0].at);
        firstSecond = std::min(firstSecond, unit[1].at);
    }
    // Were the units read one after another, the first would have its second query before the last
    // had its first, and this would fail.
    QVERIFY2(lastFirst < firstSecond, qPrintable(lastFirst.toString("ss.zzz") + " " + firstSecond.toString("ss.zzz")));
}

void TestCtlInventory::namesFromUnitsAreMadeSafe()
{
    const QString escape = QStringLiteral("\x1B[2Jwiped");
    const QString formula = QStringLiteral("=1+1");
    UnitSimProcess sim;
    // The option takes the names separated by commas, so neither may hold one. Two names are
    // expected to give two units, the first with the escape sequence.
    QVERIFY(sim.start({"--names", escape + u',' + formula}));

    const CtlResult people = runCtl({"inventory", "--wait", "0.3"});
    const CtlResult csv = runCtl({"inventory", "--wait", "0.3", "--csv"});
    const CtlResult json = runCtl({"inventory", "--wait", "0.3", "--json"});

    QVERIFY2(people.exitCode == 0 && csv.exitCode == 0 && json.exitCode == 0, people.said() + csv.said() + json.said());
    // For people the escape character has to appear as the four visible characters \x1b, which a
    // terminal does not act on.
    QVERIFY2(!people.output.contains('\x1B') && people.output.contains("\\x1b[2Jwiped"), people.said());
    // In CSV the escape character becomes a blank, hence the space before "[2Jwiped".
    QVERIFY2(!csv.output.contains('\x1B') && csv.output.contains(",lo, [2Jwiped,"), csv.said());
    // The apostrophe in front makes a spreadsheet take the cell as text and not as a formula.
    QVERIFY2(csv.output.contains(",lo,'=1+1,"), csv.said());
    const QJsonArray rows = QJsonDocument::fromJson(json.output).array();
    QCOMPARE(rows.size(), 2);
    // JSON has its own escaping for control characters, so after parsing both names come back
    // exactly as the units sent them.
    QCOMPARE(rows[0].toObject().value("name").toString(), escape);
    QCOMPARE(rows[1].toObject().value("name").toString(), formula);
}

void TestCtlInventory::noUnit()
{
    // No simulator runs here, so nothing answers within the wait.
    const CtlResult result = runCtl({"inventory", "--wait", "0.2", "--json"});

    QCOMPARE(result.exitCode, 3);
    // Checked apart from the size, because output that cannot be parsed would also give an array
    // of size 0.
    QVERIFY2(QJsonDocument::fromJson(result.output).isArray(), result.said());
    QCOMPARE(QJsonDocument::fromJson(result.output).array().size(), 0);
    QVERIFY2(result.errors.contains("no unit answered"), result.said());
}

QTEST_GUILESS_MAIN(TestCtlInventory)
#include "tst_ctlinventory.moc"
