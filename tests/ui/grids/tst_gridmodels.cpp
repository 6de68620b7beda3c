// The unit list's and the event log's tables over the core's lists, checked
// by Qt's model tester through every change: rows appended (the log's a
// little later, all at once), the front of the log discarded, both
// emptied, and the empty row that always ends them.

#include "core/log/EventLog.h"
#include "core/session/SharedAddress.h"
#include "core/session/UnitList.h"
#include "ui/grids/EventLogModel.h"
#include "ui/grids/UnitListModel.h"
#include "ui/widgets/PlainToolTip.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>

#include <memory>

using namespace core;
using ui::EventLogModel;
using ui::UnitListModel;

namespace {

// Each step names a change: "+N" logs N rows (messages "m0", "m1", ...
// counting on), "show" takes them in without waiting for the event loop,
// "-N" has the log drop its N oldest rows, "clear" empties it.
struct LogSteps {
    EventLog log;
    // Numbers the messages and is never set back, so a row logged after "clear" continues the
    // count: "+3", "clear", "+1" logs m3.
    int appended = 0;
    // Counts what "-N" dropped, which is also the number of the oldest message left; "clear" does
    // not change it.
    int discarded = 0;

    // The log is filled before the model hears of the row, since the model reads its rows from the
    // log. 0x0A000001 is 10.0.0.1.
    void append(EventLogModel &model, int count)
    {
        for (int i = 0; i < count; ++i) {
            const std::string message = "m" + std::to_string(appended++);
            log.append(0, Ipv4Address::fromNumber(0x0A000001), 4000, message);
            model.rowAppended();
        }
    }
    // The log as one that dropped its count oldest rows holds it.
    void discardFront(EventLogModel &model, int count)
    {
        // Rebuilds the log from the messages that remain: after "+5" and "-2" the loop runs from 2
        // to 4 and logs m2, m3 and m4 again.
        discarded += count;
        log.clear();
        for (int n = discarded; n < appended; ++n)
            log.append(0, Ipv4Address::fromNumber(0x0A000001), 4000, "m" + std::to_string(n));
        // The log is already shorter at this point, so the model learns only from the count how
        // many rows went.
        model.frontDiscarded(std::size_t(count));
    }
};

// Reads through the model as a view does, including the empty row at the end, which gives an empty
// string.
QStringList messageColumn(const QAbstractItemModel &model)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.index(row, EventLogModel::MESSAGE).data().toString();
    return texts;
}

} // namespace

class TestGridModels : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void logChanges_data();
    void logChanges();
    void appendedRowsArriveTogether();
    void unitListChanges();
    void headersNameTheColumns();
    void sharedAddressTipShowsNamesAsWritten_data();
    void sharedAddressTipShowsNamesAsWritten();
};

// Steps run in order on one model; the expected messages are what it shows after the last step.
void TestGridModels::logChanges_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("messages"); // the last is always the empty row

    QTest::newRow("empty") << QStringList{} << QStringList{""};
    // Logging alone changes nothing on screen: without "show" or a turn of the event loop the rows
    // stay pending.
    QTest::newRow("appended, not yet shown") << QStringList{"+3"} << QStringList{""};
    QTest::newRow("appended and shown") << QStringList{"+3", "show"} << QStringList{"m0", "m1", "m2", ""};
    QTest::newRow("shown twice in parts")
        << QStringList{"+2", "show", "+1", "show"} << QStringList{"m0", "m1", "m2", ""};
    // No "show" follows: rows already on screen disappear as soon as the discard is reported.
    QTest::newRow("front discarded") << QStringList{"+5", "show", "-2"} << QStringList{"m2", "m3", "m4", ""};
    QTest::newRow("front discarded, then more appended")
        << QStringList{"+5", "show", "-2", "+2", "show"} << QStringList{"m2", "m3", "m4", "m5", "m6", ""};
    // m0 and m1 are shown, m2 to m4 pending. Dropping four takes both shown rows and two of the
    // pending ones, so the last "show" may add m4 only and not three rows.
    QTest::newRow("more discarded than shown: pending rows went too")
        << QStringList{"+2", "show", "+3", "-4", "show"} << QStringList{"m4", ""};
    QTest::newRow("all discarded") << QStringList{"+3", "show", "-3"} << QStringList{""};
    QTest::newRow("cleared") << QStringList{"+3", "show", "clear"} << QStringList{""};
    QTest::newRow("cleared, then appended")
        << QStringList{"+3", "show", "clear", "+1", "show"} << QStringList{"m3", ""};
}

void TestGridModels::logChanges()
{
    QFETCH(QStringList, steps);
    LogSteps fixture;
    EventLogModel model(fixture.log, u':');
    // Attached before the first step, so it sees every change signal and checks it against the row
    // count. In this mode a broken model contract fails the test.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    for (const QString &step : steps) {
        if (step == QLatin1String("show")) {
            model.showAppendedRows();
        } else if (step == QLatin1String("clear")) {
            // The log is emptied first and the model told afterwards, the same order as for
            // appending.
            fixture.log.clear();
            model.logCleared();
        } else if (step.startsWith(u'+')) {
            // Cuts off the sign: "+3" becomes 3.
            fixture.append(model, step.mid(1).toInt());
        } else {
            // Whatever is none of the other steps is taken as "-N", so a misspelt step ends up
            // here.
            fixture.discardFront(model, step.mid(1).toInt());
        }
    }
    // Compares with this row's "messages" column.
    QTEST(messageColumn(model), "messages");
    QCOMPARE(model.columnCount(), 4);
    // The last row exists for the view but has no log entry behind it, even when the log is empty.
    QVERIFY(!model.holdsLogRow(model.rowCount() - 1));
}

// Leaves the showing to the model itself, where the other test calls showAppendedRows().
void TestGridModels::appendedRowsArriveTogether()
{
    LogSteps fixture;
    EventLogModel model(fixture.log, u':');
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy shown(&model, &EventLogModel::appendedRowsShown);
    fixture.append(model, 1000);
    // Only the empty row so far: a thousand calls of rowAppended() have inserted nothing yet.
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(shown.wait());
    // A thousand rows, one insertion.
    QCOMPARE(inserted.size(), 1);
    // The arguments of rowsInserted are parent, first and last. Rows 0 to 999 went in ahead of the
    // empty row, which moved down to 1000.
    QCOMPARE(inserted[0][1].toInt(), 0);
    QCOMPARE(inserted[0][2].toInt(), 999);
    QCOMPARE(model.rowCount(), 1001);
    QCOMPARE(model.index(999, EventLogModel::MESSAGE).data().toString(), QStringLiteral("m999"));
    QCOMPARE(model.index(0, EventLogModel::SENDER).data().toString(), QStringLiteral("10.0.0.1"));
    QCOMPARE(model.index(0, EventLogModel::PORT).data().toString(), QStringLiteral("4000"));
}

void TestGridModels::unitListChanges()
{
    UnitList units;
    UnitListModel model(units);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 1);
    for (std::uint32_t n = 1; n <= 3; ++n) {
        units.add({Ipv4Address::fromNumber(0x0A000000 + n), std::uint16_t(4000 + n), 33333});
        model.unitListed(units.size() - 1);
    }
    // Three units and the empty row.
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.index(2, UnitListModel::ADDRESS).data().toString(), QStringLiteral("10.0.0.3"));
    QCOMPARE(model.index(2, UnitListModel::SOURCE_PORT).data().toString(), QStringLiteral("4003"));
    QCOMPARE(model.index(2, UnitListModel::LOCAL_PORT).data().toString(), QStringLiteral("33333"));
    QVERIFY(model.holdsUnit(2));
    QVERIFY(!model.holdsUnit(3));
    QCOMPARE(model.index(3, UnitListModel::ADDRESS).data().toString(), QString());
    // A unit heard again is not listed again: nothing changes.
    model.unitListed(1);
    QCOMPARE(model.rowCount(), 4);

    // Emptied before the model hears of it; the model then falls back to the empty row.
    units.clear();
    model.listCleared();
    QCOMPARE(model.rowCount(), 1);
    QVERIFY(!model.holdsUnit(0));
}

// Both models are empty here: the captions must not depend on any row. Comparing whole lists also
// fixes the number and order of the columns.
void TestGridModels::headersNameTheColumns()
{
    UnitList units;
    EventLog log;
    const UnitListModel unitModel(units);
    const EventLogModel logModel(log, u':');
    QStringList unitCaptions;
    for (int col = 0; col < unitModel.columnCount(); ++col)
        unitCaptions << unitModel.headerData(col, Qt::Horizontal).toString();
    QCOMPARE(unitCaptions, (QStringList{"IP", "SRC-Port", "DST-Port"}));
    QStringList logCaptions;
    for (int col = 0; col < logModel.columnCount(); ++col)
        logCaptions << logModel.headerData(col, Qt::Horizontal).toString();
    QCOMPARE(logCaptions, (QStringList{"Time", "Unit IP", "Port", "Message"}));
}

void TestGridModels::sharedAddressTipShowsNamesAsWritten_data()
{
    QTest::addColumn<QByteArray>("interfaceName"); // as the kernel gives it
    QTest::addColumn<QString>("shown");

    QTest::newRow("plain") << QByteArray("eth0") << QStringLiteral("2 units answered at 10.0.0.7 on eth0");
    // Without a name the " on " goes too, so the sentence does not end in a dangling word.
    QTest::newRow("not known") << QByteArray() << QStringLiteral("2 units answered at 10.0.0.7");
    // A tooltip takes a known tag as markup: the name would show bold.
    QTest::newRow("a tag") << QByteArray("<b>x") << QStringLiteral("2 units answered at 10.0.0.7 on <b>x");
    QTest::newRow("an entity") << QByteArray("a&lt;b") << QStringLiteral("2 units answered at 10.0.0.7 on a&lt;b");
    // The single byte 1B becomes the four visible characters \x1b; the rest of the sequence is
    // plain text already.
    QTest::newRow("a terminal escape") << QByteArray("e\x1B[2J")
                                       << QStringLiteral("2 units answered at 10.0.0.7 on e\\x1b[2J");
}

void TestGridModels::sharedAddressTipShowsNamesAsWritten()
{
    QFETCH(QByteArray, interfaceName);
    QFETCH(QString, shown);
    // The name is passed with its length, not as a C string, so it is taken byte for byte whatever
    // it contains.
    const QString tip = ui::plainToolTip(
        sharedAddressNote(2, Ipv4Address(Octets{10, 0, 0, 7}),
                          std::string_view(interfaceName.constData(), std::size_t(interfaceName.size()))));
    // As a tooltip reads it.
    QTextDocument document;
    // The same guess that Qt makes for a tooltip's text. If the tip counts as markup, it must be
    // escaped so that the parsed result reads like the original; if not, it must already be the
    // plain text.
    if (Qt::mightBeRichText(tip))
        document.setHtml(tip);
    else
        document.setPlainText(tip);
    // What is left once markup and entities are resolved: "<b>x" has to come out with its tag
    // still visible.
    QCOMPARE(document.toPlainText(), shown);
}

// Starts without a GUI application, as no window or widget is created here.
QTEST_GUILESS_MAIN(TestGridModels)
#include "tst_gridmodels.moc"
