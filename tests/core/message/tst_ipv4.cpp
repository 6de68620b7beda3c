/*
 * Checks the ways between IPv4 addresses as four octets, as text and as a 32-bit number. Text is
 * read at three levels of strictness: parseDotted accepts a whole address or nothing,
 * octetsFromTypedText makes four octets out of whatever was typed, and isDottedNumbers only judges
 * the shape. The same input can therefore have different results in the three tables, and a change
 * to one reader should not be carried over to the others unthinkingly.
 */
#include "core/message/Ipv4.h"

#include <QTest>

#include <arpa/inet.h>

using namespace core;

// Makes Octets known to Qt's meta-type system, through which addColumn and QFETCH pass column
// values. The macro belongs at global scope, hence the full name.
Q_DECLARE_METATYPE(core::Octets)

class TestIpv4 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dottedText_data();
    void dottedText();
    void parseDotted_data();
    void parseDotted();
    void typedText_data();
    void typedText();
    void dottedNumbers_data();
    void dottedNumbers();
    void addressAsNumber();
};

void TestIpv4::dottedText_data()
{
    QTest::addColumn<Octets>("octets");
    QTest::addColumn<QString>("text");

    QTest::newRow("no leading zeros") << Octets{10, 0, 0, 7} << "10.0.0.7";
    QTest::newRow("all zero") << Octets{0, 0, 0, 0} << "0.0.0.0";
    QTest::newRow("broadcast") << Octets{255, 255, 255, 255} << "255.255.255.255";
    QTest::newRow("first octet first") << Octets{192, 168, 1, 20} << "192.168.1.20";
}

void TestIpv4::dottedText()
{
    QFETCH(Octets, octets);
    // Both ways to the text, the free function and Ipv4Address::text(), are held to the same
    // column, so they cannot drift apart.
    QTEST(QString::fromStdString(core::dottedText(octets)), "text");
    QTEST(QString::fromStdString(Ipv4Address(octets).text()), "text");
}

void TestIpv4::parseDotted_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("isAddress");
    QTest::addColumn<Octets>("octets");

    QTest::newRow("plain") << QByteArray("192.168.1.20") << true << Octets{192, 168, 1, 20};
    QTest::newRow("zeros and 255") << QByteArray("0.0.0.255") << true << Octets{0, 0, 0, 255};
    // Leading zeros do not mean octal: 010 is read as 10, not 8. The next row is refused for its
    // four digits, although 0010 would also be 10.
    QTest::newRow("leading zeros within three digits") << QByteArray("010.001.000.7") << true << Octets{10, 1, 0, 7};
    QTest::newRow("four digits") << QByteArray("0010.0.0.1") << false << Octets{};
    QTest::newRow("above 255") << QByteArray("256.1.1.1") << false << Octets{};
    QTest::newRow("300") << QByteArray("300.1.1.1") << false << Octets{};
    QTest::newRow("three parts") << QByteArray("1.2.3") << false << Octets{};
    QTest::newRow("five parts") << QByteArray("1.2.3.4.5") << false << Octets{};
    QTest::newRow("trailing point") << QByteArray("1.2.3.4.") << false << Octets{};
    QTest::newRow("empty part") << QByteArray("1..3.4") << false << Octets{};
    QTest::newRow("blank before") << QByteArray(" 1.2.3.4") << false << Octets{};
    QTest::newRow("sign") << QByteArray("+1.2.3.4") << false << Octets{};
    QTest::newRow("host name") << QByteArray("unit.local") << false << Octets{};
    QTest::newRow("empty") << QByteArray("") << false << Octets{};
    // The length of 9 takes in the NUL and the x after it. A reader that stopped at the NUL would
    // wrongly accept 1.2.3.4.
    QTest::newRow("NUL inside") << QByteArray("1.2.3.4\0x", 9) << false << Octets{};
}

void TestIpv4::parseDotted()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, isAddress);
    const auto parsed = core::parseDotted(std::string_view(text.constData(), std::size_t(text.size())));
    QCOMPARE(parsed.has_value(), isAddress);
    // Refused rows carry an empty Octets{} only to fill the column; there is no parsed value to
    // compare it with.
    if (isAddress)
        QTEST(*parsed, "octets");
}

void TestIpv4::typedText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Octets>("octets");

    QTest::newRow("plain") << QByteArray("10.1.2.3") << Octets{10, 1, 2, 3};
    QTest::newRow("blank parts read 0") << QByteArray("10..2.") << Octets{10, 0, 2, 0};
    // A part counts only if all of it is a number: 1x gives 0, not 1.
    QTest::newRow("not a number reads 0") << QByteArray("a.1x.2.3") << Octets{0, 0, 2, 3};
    // Values too large are capped, not refused or wrapped around, even with the third part far
    // beyond 32 bits.
    QTest::newRow("above 255 reads 255") << QByteArray("300.1.99999999999999.3") << Octets{255, 1, 255, 3};
    QTest::newRow("blanks around a part") << QByteArray(" 7 .\t8.9 .10") << Octets{7, 8, 9, 10};
    QTest::newRow("missing parts read 0") << QByteArray("1.2") << Octets{1, 2, 0, 0};
    QTest::newRow("parts past the fourth ignored") << QByteArray("1.2.3.4.5.6") << Octets{1, 2, 3, 4};
    QTest::newRow("leading zeros") << QByteArray("001.010.100.000") << Octets{1, 10, 100, 0};
    QTest::newRow("empty") << QByteArray("") << Octets{0, 0, 0, 0};
    QTest::newRow("what a reading blanks to") << QByteArray("255.255.255.255") << Octets{255, 255, 255, 255};
}

void TestIpv4::typedText()
{
    QFETCH(QByteArray, text);
    QTEST(octetsFromTypedText(text.toStdString()), "octets");
}

void TestIpv4::dottedNumbers_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("dotted");

    QTest::newRow("address") << QByteArray("192.168.1.20") << true;
    QTest::newRow("blanks around") << QByteArray("  10.0.0.1\n") << true;
    // Only the shape counts here, so 999 passes although parseDotted refuses parts above 255.
    // Blanks around the whole text are accepted too, but not inside it.
    QTest::newRow("large numbers still count") << QByteArray("999.1.1.1") << true;
    QTest::newRow("three parts") << QByteArray("1.2.3") << false;
    QTest::newRow("trailing point") << QByteArray("1.2.3.4.") << false;
    QTest::newRow("blank inside") << QByteArray("1. 2.3.4") << false;
    QTest::newRow("letters") << QByteArray("1.2.3.a") << false;
    QTest::newRow("empty") << QByteArray("") << false;
}

void TestIpv4::dottedNumbers()
{
    QFETCH(QByteArray, text);
    QTEST(isDottedNumbers(text.toStdString()), "dotted");
}

void TestIpv4::addressAsNumber()
{
    const Ipv4Address address(Octets{192, 168, 1, 20});
    // The first octet is the highest byte: 192, 168, 1, 20 are C0, A8, 01, 14 in hex.
    QCOMPARE(address.number(), 0xC0A80114u);
    QCOMPARE(address.octets(), (Octets{192, 168, 1, 20}));
    QCOMPARE(address.networkOrder(), htonl(0xC0A80114u));
    QCOMPARE(Ipv4Address::fromNetworkOrder(htonl(0x0A000007u)).text(), std::string("10.0.0.7"));
    // Ordered as addresses are, the first octet weighing most.
    QVERIFY(Ipv4Address(Octets{10, 0, 0, 50}) < Ipv4Address(Octets{10, 0, 1, 5}));
    // Both pairs would come out the other way round if the last octet weighed most: 50 against 5,
    // and 255 against 0.
    QVERIFY(Ipv4Address(Octets{9, 255, 255, 255}) < Ipv4Address(Octets{10, 0, 0, 0}));
}

QTEST_GUILESS_MAIN(TestIpv4)
#include "tst_ipv4.moc"
