/*
 * Pins down how EventLog stores, cuts, discards and releases rows, using only its public calls.
 * Each test builds its own log, fills it with append() and reads it back, so the tests share no
 * state and need no order. The data-driven ones take their cases from the slot of the same name
 * ending in _data. Where a loop fills the log, the time is derived from the counter, so a row read
 * back tells which append wrote it.
 */
#include "core/log/EventLog.h"

#include <QTest>

#include <stdexcept>

using namespace core;

namespace {

Ipv4Address address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    return Ipv4Address(Octets{a, b, c, d});
}

} // namespace

class TestEventLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsKeepTheirValues();
    void messagesAreCutToAUnitName_data();
    void messagesAreCutToAUnitName();
    void clearingEmptiesAndReleases();
    void outsideTheLogIsAnError();
    void rowsSurviveGrowth();
    void manyRowsStayCompact();
    void aFullLogDiscardsItsOldestBlock_data();
    void aFullLogDiscardsItsOldestBlock();
    void clearingForgetsTheDiscardedRows();
};

void TestEventLog::rowsKeepTheirValues()
{
    EventLog log;
    log.append(1'700'000'000'123, address(10, 0, 0, 5), 4000, "UNIT-1");
    log.append(1'700'000'001'000, address(192, 168, 1, 50), 65535, "");
    QCOMPARE(log.size(), std::size_t(2));
    const LogEntry first = log.at(0);
    QCOMPARE(first.timeMs, 1'700'000'000'123);
    QCOMPARE(first.sender, address(10, 0, 0, 5));
    QCOMPARE(first.senderPort, 4000);
    QCOMPARE(first.message, std::string_view("UNIT-1"));
    const LogEntry second = log.at(1);
    QCOMPARE(second.sender.text(), std::string("192.168.1.50"));
    QCOMPARE(second.senderPort, 65535);
    QVERIFY(second.message.empty());
}

void TestEventLog::messagesAreCutToAUnitName_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("kept");

    QTest::newRow("12 kept whole") << QByteArray("ABCDEFGHIJKL") << QByteArray("ABCDEFGHIJKL");
    QTest::newRow("13 cut to 12") << QByteArray("ABCDEFGHIJKLM") << QByteArray("ABCDEFGHIJKL");
    QTest::newRow("Latin-1 bytes kept") << QByteArray("Gr\xFC\xDF") << QByteArray("Gr\xFC\xDF");
    // The explicit length is needed: built from the bare literal, the QByteArray would end at the
    // NUL and hold only A.
    QTest::newRow("NUL byte kept as a byte") << QByteArray("A\0B", 3) << QByteArray("A\0B", 3);
}

void TestEventLog::messagesAreCutToAUnitName()
{
    QFETCH(QByteArray, message);
    EventLog log;
    log.append(0, {}, 0, std::string_view(message.constData(), std::size_t(message.size())));
    const std::string_view stored = log.at(0).message;
    QTEST(QByteArray(stored.data(), qsizetype(stored.size())), "kept");
}

void TestEventLog::clearingEmptiesAndReleases()
{
    EventLog log;
    for (int i = 0; i < 30; ++i)
        log.append(i, address(10, 0, 0, std::uint8_t(i)), 1, "old");
    log.clear();
    QVERIFY(log.empty());
    // Clearing must give the memory back, not just reset the row count, and the log must stay
    // usable for the append that follows.
    QCOMPARE(log.bytesReserved(), std::size_t(0));
    log.append(99, address(10, 0, 0, 99), 2, "new");
    QCOMPARE(log.size(), std::size_t(1));
    QCOMPARE(log.at(0).message, std::string_view("new"));
}

void TestEventLog::outsideTheLogIsAnError()
{
    EventLog log;
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, log.at(0));
    log.append(0, {}, 0, "x");
    // With one row, index 1 is the first that must throw: the limit is the number of rows, not the
    // room reserved.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, log.at(1));
}

void TestEventLog::rowsSurviveGrowth()
{
    // Views handed out stay valid while the log grows past many blocks.
    EventLog log;
    log.append(0, address(1, 2, 3, 4), 5, "FIRST");
    // The view owns no bytes, so the comparison after 19,999 more appends can fail if growing
    // moves or frees the first row.
    const std::string_view first = log.at(0).message;
    for (int i = 1; i < 20000; ++i)
        log.append(i, address(10, 0, 0, 1), 6, "X");
    QCOMPARE(first, std::string_view("FIRST"));
    QCOMPARE(log.at(19999).timeMs, 19999);
    QCOMPARE(log.at(4096).timeMs, 4096);
}

void TestEventLog::manyRowsStayCompact()
{
    EventLog log;
    constexpr int count = 100000;
    for (int r = 0; r < count; ++r)
        log.append(1'700'000'000'000 + r, address(192, 168, 100, 200), 65535, "ABCDEFGHIJKL");
    // Reading the last index also shows that a default log keeps all 100,000 rows: had it
    // discarded any, this index would be past the end and throw.
    QCOMPARE(log.at(count - 1).message, std::string_view("ABCDEFGHIJKL"));
    // 32 bytes a row and at most one block of slack.
    QVERIFY2(log.bytesReserved() <= count * 32 + 4096 * 32 + 4096,
             qPrintable(QString::number(double(log.bytesReserved()) / count)));
}

void TestEventLog::aFullLogDiscardsItsOldestBlock_data()
{
    constexpr std::size_t block = EventLog::ROWS_PER_BLOCK;
    QTest::addColumn<std::size_t>("blockLimit");
    QTest::addColumn<std::size_t>("appended");
    QTest::addColumn<std::size_t>("discarded");

    QTest::newRow("full to the last row: nothing gone") << std::size_t(2) << 2 * block << std::size_t(0);
    // Rows go by whole blocks: the one extra row costs a full block, and the log falls from 2 *
    // block rows to block + 1.
    QTest::newRow("one row more: the oldest block goes") << std::size_t(2) << 2 * block + 1 << block;
    QTest::newRow("a one-block log: the rows since its last discard") << std::size_t(1) << 3 * block + 1 << 3 * block;
    // 7 * block + 5 rows touch eight blocks; a limit of three keeps the last three, so five are
    // gone and 2 * block + 5 rows remain.
    QTest::newRow("many blocks past the bound") << std::size_t(3) << 7 * block + 5 << 5 * block;
}

void TestEventLog::aFullLogDiscardsItsOldestBlock()
{
    QFETCH(std::size_t, blockLimit);
    QFETCH(std::size_t, appended);
    QFETCH(std::size_t, discarded);
    EventLog log(blockLimit);
    QCOMPARE(log.rowLimit(), blockLimit * EventLog::ROWS_PER_BLOCK);
    std::size_t bytesWhenFull = 0;
    for (std::size_t i = 0; i < appended; ++i) {
        // The address carries the low 16 bits of i, so i = 300 becomes 10.0.1.44. The time carries
        // i in full and tells rows apart that share an address.
        log.append(std::int64_t(i), address(10, 0, std::uint8_t(i >> 8), std::uint8_t(i)), 1, "R");
        // Zero means not yet noted. The log can reach its row limit again after a discard, and
        // only the first time counts.
        if (log.size() == log.rowLimit() && bytesWhenFull == 0)
            bytesWhenFull = log.bytesReserved();
    }
    QCOMPARE(log.discardedCount(), std::uint64_t(discarded));
    QCOMPARE(log.size(), appended - discarded);
    QVERIFY(log.size() <= log.rowLimit());
    // The newest rows, oldest first, each with its own values.
    for (std::size_t row = 0; row < log.size(); ++row) {
        // Index 0 is the oldest row still held, so index and append number differ by the discarded
        // count.
        const std::size_t appendedAs = discarded + row;
        const LogEntry entry = log.at(row);
        if (entry.timeMs != std::int64_t(appendedAs)
            || entry.sender != address(10, 0, std::uint8_t(appendedAs >> 8), std::uint8_t(appendedAs)))
            QFAIL(qPrintable(QStringLiteral("row %1 holds what was appended as %2").arg(row).arg(entry.timeMs)));
    }
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, log.at(log.size()));
    // Past the bound, the memory stays what the full log took.
    if (discarded > 0)
        QCOMPARE(log.bytesReserved(), bytesWhenFull);
}

void TestEventLog::clearingForgetsTheDiscardedRows()
{
    EventLog log(1);
    // The <= appends one row more than the single block holds, which forces the discard.
    for (std::size_t i = 0; i <= EventLog::ROWS_PER_BLOCK; ++i)
        log.append(std::int64_t(i), {}, 0, "");
    QCOMPARE(log.discardedCount(), std::uint64_t(EventLog::ROWS_PER_BLOCK));
    log.clear();
    QCOMPARE(log.discardedCount(), std::uint64_t(0));
    log.append(7, {}, 0, "new");
    QCOMPARE(log.size(), std::size_t(1));
    QCOMPARE(log.at(0).timeMs, 7);
}

// Sets up a QCoreApplication only, so no display is needed. The .moc include has to follow the
// class, because Q_OBJECT is used in a .cpp file here.
QTEST_GUILESS_MAIN(TestEventLog)
#include "tst_eventlog.moc"
