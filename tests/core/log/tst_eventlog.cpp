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
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, log.at(1));
}

void TestEventLog::rowsSurviveGrowth()
{
    // Views handed out stay valid while the log grows past many blocks.
    EventLog log;
    log.append(0, address(1, 2, 3, 4), 5, "FIRST");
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
    QCOMPARE(log.at(count - 1).message, std::string_view("ABCDEFGHIJKL"));
    // 32 bytes a row and at most one block of slack.
    QVERIFY2(log.bytesReserved() <= count * 32 + 4096 * 32 + 4096,
             qPrintable(QString::number(double(log.bytesReserved()) / count)));
}

QTEST_GUILESS_MAIN(TestEventLog)
#include "tst_eventlog.moc"
