// The event log as it leaves the program: tab-separated for the clipboard and
// CSV for spreadsheets, read back with a strict CSV reader.

#include "CsvReader.h"
#include "core/log/EventLog.h"
#include "core/log/LogExport.h"

#include <QBuffer>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTest>
#include <QTimeZone>

using namespace core;

namespace {

// 2026-12-16 04:07:46.123 UTC.
constexpr std::int64_t WINTER_MORNING_MS = 1'797'394'066'123;
constexpr int ONE_HOUR = 3600;
const QStringList CSV_HEADER{"Time", "Unit IP", "Port", "Message"};

Ipv4Address address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    return Ipv4Address(Octets{a, b, c, d});
}

// Passes the length along, so a NUL inside the message does not end it. The view points into the
// QByteArray, which must outlive it.
std::string_view bytesOf(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

// Gives an empty array when writeCsvLog reports failure. Even an empty log yields a header, so
// callers can tell a failure from a good result.
QByteArray csvOf(const EventLog &log, const QTimeZone &zone)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!writeCsvLog(log, zone, buffer))
        return {};
    return buffer.data();
}

QString strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder replaces bad bytes and only flags them, hence the hasError() check. The
    // conversion to QString does the decoding, so the check has to come after it.
    QString text = decoder(bytes);
    return decoder.hasError() ? QString() : text;
}

} // namespace

class TestLogExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isoDateTime_data();
    void isoDateTime();
    void isoDateTimeFollowsSummerTime();
    void messagesSurviveTheCsv_data();
    void messagesSurviveTheCsv();
    void csvHoldsEveryRowInOrder();
    void csvReportsADeviceThatTakesNothing();
    void tabSeparatedMessage_data();
    void tabSeparatedMessage();
    void tabSeparatedLogHasHeaderAndEveryRow();
    void tabSeparatedLogPastItsLimitGivesTheNewestRows();
};

void TestLogExport::isoDateTime_data()
{
    QTest::addColumn<qint64>("timeMs");
    QTest::addColumn<int>("offsetSeconds");
    QTest::addColumn<QString>("expected");

    QTest::newRow("UTC as +00:00") << qint64(0) << 0 << "1970-01-01T00:00:00.000+00:00";
    // The offset is added to the UTC clock: 04:07:46 plus one hour gives 05:07:46, and plus 5 h 45
    // min gives 09:52:46 in the next row.
    QTest::newRow("an hour east") << qint64(WINTER_MORNING_MS) << ONE_HOUR << "2026-12-16T05:07:46.123+01:00";
    QTest::newRow("a quarter hour off") << qint64(WINTER_MORNING_MS) << 5 * ONE_HOUR + 45 * 60
                                        << "2026-12-16T09:52:46.123+05:45";
    // 2027-01-01 02:00:00.007 UTC is still the old year three and a half
    // hours west; milliseconds keep three digits.
    QTest::newRow("west, back into the old year")
        << qint64(1'798'768'800'007) << -(3 * ONE_HOUR + 30 * 60) << "2026-12-31T22:30:00.007-03:30";
}

void TestLogExport::isoDateTime()
{
    QFETCH(qint64, timeMs);
    QFETCH(int, offsetSeconds);
    // The qualifier is needed: inside the class, isoDateTime alone would name the test slot.
    QTEST(core::isoDateTime(timeMs, QTimeZone(offsetSeconds)), "expected");
}

void TestLogExport::isoDateTimeFollowsSummerTime()
{
    // A named zone has no single offset; it must be looked up for the date. The same 10:00 UTC
    // becomes 12:00 in July and 11:00 in January.
    const QTimeZone berlin("Europe/Berlin");
    if (!berlin.isValid())
        QSKIP("no time zone database on this machine");
    // 2026-07-01 and 2026-01-15, 10:00 UTC each.
    QCOMPARE(core::isoDateTime(1'782'900'000'000, berlin), QStringLiteral("2026-07-01T12:00:00.000+02:00"));
    QCOMPARE(core::isoDateTime(1'768'471'200'000, berlin), QStringLiteral("2026-01-15T11:00:00.000+01:00"));
}

void TestLogExport::messagesSurviveTheCsv_data()
{
    QTest::addColumn<QByteArray>("message"); // as the unit sent it
    QTest::addColumn<QString>("readBack");

    QTest::newRow("plain") << QByteArray("UNIT-1") << "UNIT-1";
    QTest::newRow("comma, quote; tab and line break become spaces") << QByteArray("a,\"b\"\tc\nd") << "a,\"b\" c d";
    QTest::newRow("CRLF inside, one space each") << QByteArray("a\r\nb") << "a  b";
    // The CR has become a space, yet the cell is still guarded, and the apostrophe goes before
    // that space.
    QTest::newRow("CR then formula guarded") << QByteArray("\r=1+2") << "' =1+2";
    QTest::newRow("only a quote") << QByteArray("\"") << "\"";
    QTest::newRow("empty") << QByteArray() << "";
    // A spreadsheet may take a cell starting with =, +, - or @ for a formula. The apostrophe in
    // front keeps it text and is part of what is read back.
    QTest::newRow("= formula") << QByteArray("=1+2") << "'=1+2";
    QTest::newRow("+ formula") << QByteArray("+1") << "'+1";
    QTest::newRow("- formula") << QByteArray("-1") << "'-1";
    QTest::newRow("@ formula") << QByteArray("@A1") << "'@A1";
    QTest::newRow("formula with a comma") << QByteArray("=A1,B1") << "'=A1,B1";
    QTest::newRow("Latin-1 to UTF-8") << QByteArray("Gr\xFC\xDF \xC4\xD6") << "Grüß ÄÖ";
    // The longest message the log keeps, in its worst case for quoting: CSV writes a quote inside
    // a quoted field twice, so twelve need 24 characters between the enclosing two.
    QTest::newRow("twelve bytes, all quotes") << QByteArray(12, '"') << QString(12, u'"');
}

void TestLogExport::messagesSurviveTheCsv()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, readBack);
    EventLog log;
    log.append(WINTER_MORNING_MS, address(192, 168, 1, 50), 40000, bytesOf(message));

    const QByteArray bytes = csvOf(log, QTimeZone(ONE_HOUR));
    const QString text = strictUtf8(bytes);
    // Empty here means that writing failed or the bytes are not valid UTF-8. They are printed as
    // hex because they may not be readable as text.
    QVERIFY2(!text.isEmpty(), bytes.toHex(' ').constData());
    QList<QStringList> records;
    // The assignment sits inside the macro, so an exception from the strict reader counts as a
    // failure of this case.
    QVERIFY_THROWS_NO_EXCEPTION(records = readCsv(text));
    const QList<QStringList> expected{CSV_HEADER, {"2026-12-16T05:07:46.123+01:00", "192.168.1.50", "40000", readBack}};
    QCOMPARE(records, expected);
}

void TestLogExport::csvHoldsEveryRowInOrder()
{
    EventLog log;
    for (std::uint8_t i = 0; i < 5; ++i)
        log.append(WINTER_MORNING_MS + i * 1000, address(10, 0, 0, i), std::uint16_t(4000 + i), "");
    QList<QStringList> records;
    QVERIFY_THROWS_NO_EXCEPTION(records = readCsv(QString::fromUtf8(csvOf(log, QTimeZone(0)))));
    QCOMPARE(records.size(), 6);
    QCOMPARE(records.front(), CSV_HEADER);
    // Record 0 is the header, so row i is record i + 1. The seconds run from 46 to 50, one per
    // row, which shows the order.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(records[i + 1], (QStringList{QStringLiteral("2026-12-16T04:07:%1.123+00:00").arg(46 + i),
                                              QStringLiteral("10.0.0.%1").arg(i), QString::number(4000 + i), ""}));

    // An empty log is the header alone.
    QVERIFY_THROWS_NO_EXCEPTION(records = readCsv(QString::fromUtf8(csvOf(EventLog(), QTimeZone(0)))));
    QCOMPARE(records, QList<QStringList>{CSV_HEADER});
}

void TestLogExport::csvReportsADeviceThatTakesNothing()
{
    EventLog log;
    log.append(0, address(10, 0, 0, 1), 1, "x");
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    // Has to be registered before the write. It keeps the expected Qt warning out of the output
    // and fails the test if the warning never comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*ReadOnly device"));
    QVERIFY(!writeCsvLog(log, QTimeZone(0), readOnly));
}

void TestLogExport::tabSeparatedMessage_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("cell");

    QTest::newRow("plain") << QByteArray("UNIT-1") << "UNIT-1";
    QTest::newRow("tab") << QByteArray("a\tb") << "a b";
    QTest::newRow("line feed") << QByteArray("a\nb") << "a b";
    QTest::newRow("CRLF, one space each") << QByteArray("a\r\nb") << "a  b";
    QTest::newRow("NUL would end the text") << QByteArray("a\0b", 3) << "a b";
    // The literal is split because b is a hex digit: written together, it would be read as part of
    // the \x85 escape.
    QTest::newRow("Latin-1 next line (0x85)") << QByteArray("a\x85"
                                                            "b")
                                              << "a b";
    QTest::newRow("comma and quote inside as they are") << QByteArray("a,\"b\"") << "a,\"b\"";
    // A cell that starts with a quote is enclosed in quotes and its own quotes are doubled, while
    // quotes further in, as in the row above, stay single. The tab still becomes a space.
    QTest::newRow("leading quote quoted") << QByteArray("\"a\"\tb") << "\"\"\"a\"\" b\"";
    QTest::newRow("= guarded") << QByteArray("=1+2") << "'=1+2";
    QTest::newRow("- guarded") << QByteArray("-2+3") << "'-2+3";
    QTest::newRow("@ guarded") << QByteArray("@SUM(1)") << "'@SUM(1)";
    QTest::newRow("tab then = guarded") << QByteArray("\t=1+2") << "' =1+2";
    QTest::newRow("Latin-1") << QByteArray("Gr\xFC\xDF") << "Grüß";
}

void TestLogExport::tabSeparatedMessage()
{
    QFETCH(QByteArray, message);
    QFETCH(QString, cell);
    // Built from local clock values because tabSeparatedRow takes no time zone: a fixed UTC time
    // would show another hour on machines in other zones.
    const QDateTime localTime(QDate(2026, 12, 16), QTime(5, 7, 46, 123));
    EventLog log;
    log.append(localTime.toMSecsSinceEpoch(), address(10, 0, 0, 5), 4000, bytesOf(message));
    // Only the time of day is expected: neither the date nor the 123 ms appear in the row.
    QCOMPARE(tabSeparatedRow(log.at(0), u'.'), QStringLiteral("05.07.46\t10.0.0.5\t4000\t") + cell);
}

void TestLogExport::tabSeparatedLogHasHeaderAndEveryRow()
{
    const QDateTime localTime(QDate(2026, 12, 16), QTime(23, 59, 59));
    EventLog log;
    QCOMPARE(tabSeparatedLog(log, u':'), QStringLiteral("Time\tUnit IP\tPort\tMessage\n"));
    log.append(localTime.toMSecsSinceEpoch(), address(10, 0, 0, 5), 4000, "UNIT-1");
    // One second after 23:59:59 the clock column starts again at 00:00:00, and nothing in the row
    // marks the new day.
    log.append(localTime.toMSecsSinceEpoch() + 1000, address(127, 0, 0, 3), 33334, "a\tb");
    QCOMPARE(tabSeparatedLog(log, u':'), QStringLiteral("Time\tUnit IP\tPort\tMessage\n"
                                                        "23:59:59\t10.0.0.5\t4000\tUNIT-1\n"
                                                        "00:00:00\t127.0.0.3\t33334\ta b\n"));
}

void TestLogExport::tabSeparatedLogPastItsLimitGivesTheNewestRows()
{
    const QDateTime localTime(QDate(2026, 12, 16), QTime(10, 0, 0));
    EventLog log;
    for (std::uint8_t i = 1; i <= 3; ++i)
        log.append(localTime.toMSecsSinceEpoch() + i * 1000, address(10, 0, 0, i), 4000, "U");
    // A limit equal to the number of rows leaves nothing out, so no notice is written.
    QCOMPARE(tabSeparatedLog(log, u':', 3), QStringLiteral("Time\tUnit IP\tPort\tMessage\n"
                                                           "10:00:01\t10.0.0.1\t4000\tU\n"
                                                           "10:00:02\t10.0.0.2\t4000\tU\n"
                                                           "10:00:03\t10.0.0.3\t4000\tU\n"));
    QCOMPARE(tabSeparatedLog(log, u':', 2), QStringLiteral("The newest 2 of 3 rows: “Save as CSV…” saves them all\n"
                                                           "Time\tUnit IP\tPort\tMessage\n"
                                                           "10:00:02\t10.0.0.2\t4000\tU\n"
                                                           "10:00:03\t10.0.0.3\t4000\tU\n"));
}

QTEST_GUILESS_MAIN(TestLogExport)
#include "tst_logexport.moc"
