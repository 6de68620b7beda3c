/*
 * Checks the unit protocol byte by byte in both directions: the build functions that make outgoing
 * messages, and ReceiveBuffer, which reads incoming datagrams. Built messages are compared as
 * hexadecimal text, while each incoming datagram goes into one ReceiveBuffer whose readers are
 * asked in turn about the same bytes. Together the rows fix the layout: an opening brace, a code
 * byte, a closing brace, and the payload from index 3. The tests share no state and do not depend
 * on their order.
 */
#include "TestBytes.h"
#include "core/message/UnitMessage.h"

#include <QTest>

using namespace core;

// Qt Test runs the private slots and pairs a test with the slot of the same name plus "_data", so
// the two have to be renamed together.
class TestUnitMessage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builtMessages_data();
    void builtMessages();
    void reading_data();
    void reading();
    void onlyTheFirst201BytesAreRead();
};

void TestUnitMessage::builtMessages_data()
{
    QTest::addColumn<ByteVector>("message");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("discovery") << buildDiscovery() << QByteArray("7B C8 7D");
    // A query carries the code of the setting plus 100 and no payload: DHCP is set with 01 and
    // queried with 65 (1 + 100 = 101), the gateway with 0A and 6E (10 and 110).
    QTest::newRow("query DHCP") << buildQuery(MSG_DHCP) << QByteArray("7B 65 7D");
    QTest::newRow("query NTP") << buildQuery(MSG_NTP_ENABLE) << QByteArray("7B 66 7D");
    QTest::newRow("query host name") << buildQuery(MSG_HOSTNAME) << QByteArray("7B 67 7D");
    QTest::newRow("query gateway") << buildQuery(MSG_GATEWAY) << QByteArray("7B 6E 7D");
    QTest::newRow("query netmask") << buildQuery(MSG_NETMASK) << QByteArray("7B 6F 7D");
    QTest::newRow("query IP") << buildQuery(MSG_IP) << QByteArray("7B 70 7D");
    QTest::newRow("query MAC") << buildQuery(MSG_MAC) << QByteArray("7B 71 7D");
    QTest::newRow("query NTP server") << buildQuery(MSG_NTP_SERVER) << QByteArray("7B 72 7D");
    QTest::newRow("DHCP on") << buildFlag(MSG_DHCP, true) << QByteArray("7B 01 7D 01");
    QTest::newRow("DHCP off") << buildFlag(MSG_DHCP, false) << QByteArray("7B 01 7D 00");
    QTest::newRow("NTP on") << buildFlag(MSG_NTP_ENABLE, true) << QByteArray("7B 02 7D 01");
    QTest::newRow("NTP off") << buildFlag(MSG_NTP_ENABLE, false) << QByteArray("7B 02 7D 00");
    // The closing zero is sent even when there is no name before it.
    QTest::newRow("empty host name") << buildHostName("") << QByteArray("7B 03 7D 00");
    QTest::newRow("host name unit1") << buildHostName("unit1") << QByteArray("7B 03 7D 75 6E 69 74 31 00");
    QTest::newRow("12-character host name, 16 bytes")
        << buildHostName("ABCDEFGHIJKL") << QByteArray("7B 03 7D 41 42 43 44 45 46 47 48 49 4A 4B 4C 00");
    QTest::newRow("Latin-1 host name byte for byte") << buildHostName("\xE4\xFF") << QByteArray("7B 03 7D E4 FF 00");
    // The payload has to be added by length: code that treats it as text and stops at a zero would
    // send only 0A.
    QTest::newRow("gateway 10.0.0.1 keeps zero octets")
        << buildAddress(MSG_GATEWAY, {10, 0, 0, 1}) << QByteArray("7B 0A 7D 0A 00 00 01");
    QTest::newRow("netmask") << buildAddress(MSG_NETMASK, {255, 255, 255, 0}) << QByteArray("7B 0B 7D FF FF FF 00");
    QTest::newRow("IP") << buildAddress(MSG_IP, {192, 168, 1, 20}) << QByteArray("7B 0C 7D C0 A8 01 14");
    QTest::newRow("NTP server") << buildAddress(MSG_NTP_SERVER, {192, 168, 1, 2}) << QByteArray("7B 0E 7D C0 A8 01 02");
}

void TestUnitMessage::builtMessages()
{
    QFETCH(ByteVector, message);
    QFETCH(QByteArray, expected);
    QCOMPARE(toHex(message), expected);
}

void TestUnitMessage::reading_data()
{
    QTest::addColumn<ByteVector>("datagram");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("hostName");
    QTest::addColumn<QByteArray>("unitName");
    QTest::addColumn<QString>("mac");

    const QString zeroMac = QStringLiteral("00-00-00-00-00-00");
    const QString zero = QStringLiteral("0.0.0.0");
    QTest::newRow("empty datagram is dropped")
        << ByteVector{} << false << 0 << false << zero << QByteArray() << QByteArray() << zeroMac;
    // The readers decode the payload even when the first byte is wrong, so it is up to the caller
    // to ask startsWithBrace() before using them.
    QTest::newRow("other first byte is dropped")
        << hexBytes("7C 01 7D 01") << false << 1 << true << QStringLiteral("1.0.0.0") << QByteArray("\x01")
        << QByteArray("\x01") << QStringLiteral("01-00-00-00-00-00");
    QTest::newRow("lone brace: code 0") << hexBytes("7B") << true << 0 << false << zero << QByteArray() << QByteArray()
                                        << zeroMac;
    QTest::newRow("flag 01 is on") << hexBytes("7B 01 7D 01") << true << 1 << true << QStringLiteral("1.0.0.0")
                                   << QByteArray("\x01") << QByteArray("\x01") << QStringLiteral("01-00-00-00-00-00");
    QTest::newRow("flag 02 is off") << hexBytes("7B 01 7D 02") << true << 1 << false << QStringLiteral("2.0.0.0")
                                    << QByteArray("\x02") << QByteArray("\x02") << QStringLiteral("02-00-00-00-00-00");
    // Only the value 1 counts as on. The character '1' is the byte 49, which the address column
    // shows too.
    QTest::newRow("flag '1' (0x31) is off")
        << hexBytes("7B 02 7D 31") << true << 2 << false << QStringLiteral("49.0.0.0") << QByteArray("1")
        << QByteArray("1") << QStringLiteral("31-00-00-00-00-00");
    QTest::newRow("flag without payload is off")
        << hexBytes("7B 01 7D") << true << 1 << false << zero << QByteArray() << QByteArray() << zeroMac;
    QTest::newRow("byte 2 is never examined")
        << hexBytes("7B 03 00 41 42 43") << true << 3 << false << QStringLiteral("65.66.67.0") << QByteArray("ABC")
        << QByteArray("ABC") << QStringLiteral("41-42-43-00-00-00");
    QTest::newRow("address") << hexBytes("7B 0C 7D C0 A8 01 0A") << true << 12 << false
                             << QStringLiteral("192.168.1.10") << QByteArray("\xC0\xA8\x01\x0A")
                             << QByteArray("\xC0\xA8\x01\x0A") << QStringLiteral("C0-A8-01-0A-00-00");
    // Bytes past the end of the datagram read as 0, which fills up addresses and MACs and ends
    // names.
    QTest::newRow("short address gets zero octets")
        << hexBytes("7B 0A 7D 0A 01") << true << 10 << false << QStringLiteral("10.1.0.0") << QByteArray("\x0A\x01")
        << QByteArray("\x0A\x01") << QStringLiteral("0A-01-00-00-00-00");
    QTest::newRow("MAC in upper case") << hexBytes("7B 0D 7D AB CD EF 01 02 03") << true << 13 << false
                                       << QStringLiteral("171.205.239.1") << QByteArray("\xAB\xCD\xEF\x01\x02\x03")
                                       << QByteArray("\xAB\xCD\xEF\x01\x02\x03") << QStringLiteral("AB-CD-EF-01-02-03");
    // Both names are empty because the first payload byte is already 0, while the MAC reader goes
    // on past it to 1A.
    QTest::newRow("short MAC") << hexBytes("7B 0D 7D 00 1A") << true << 13 << false << QStringLiteral("0.26.0.0")
                               << QByteArray() << QByteArray() << QStringLiteral("00-1A-00-00-00-00");
    // The two name readers differ only in their maximum length: of the letters A to T, one stops
    // after M and the other after L.
    QTest::newRow("20 letters: host 13, unit 12")
        << hexBytes("7B C8 7D 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 51 52 53 54") << true << 200 << false
        << QStringLiteral("65.66.67.68") << QByteArray("ABCDEFGHIJKLM") << QByteArray("ABCDEFGHIJKL")
        << QStringLiteral("41-42-43-44-45-46");
    // The zero ends only the names; the address still takes the fourth byte, 58, as 88.
    QTest::newRow("name ends at the first 0")
        << hexBytes("7B C8 7D 55 31 00 58") << true << 200 << false << QStringLiteral("85.49.0.88") << QByteArray("U1")
        << QByteArray("U1") << QStringLiteral("55-31-00-58-00-00");
    // A code held in a signed byte would come out as -1 here.
    QTest::newRow("high code read unsigned")
        << hexBytes("7B FF 7D") << true << 255 << false << zero << QByteArray() << QByteArray() << zeroMac;
}

void TestUnitMessage::reading()
{
    QFETCH(ByteVector, datagram);
    const ReceiveBuffer buffer(datagram);
    QTEST(buffer.startsWithBrace(), "accepted");
    // QTEST needs the value to have the type of its column, hence the conversion to int.
    QTEST(int(buffer.code()), "code");
    QTEST(buffer.flag(), "flag");
    QTEST(QString::fromStdString(dottedText(buffer.address())), "address");
    QTEST(QByteArray::fromStdString(buffer.hostName()), "hostName");
    QTEST(QByteArray::fromStdString(buffer.unitName()), "unitName");
    QTEST(QString::fromStdString(buffer.macText()), "mac");
}

void TestUnitMessage::onlyTheFirst201BytesAreRead()
{
    // The brace is index 0, so index 200 is the last byte kept. Index 299 lies inside the datagram
    // but past that end, and has to read as 0 rather than 0x41.
    ByteVector datagram(300, 0x41);
    datagram[0] = OPEN_BRACE;
    const ReceiveBuffer buffer(datagram);
    QCOMPARE(buffer.at(200), 0x41);
    QCOMPARE(buffer.at(201), 0);
    QCOMPARE(buffer.at(299), 0);
    QCOMPARE(buffer.bytes().size(), RECEIVE_BUFFER_SIZE);
}

QTEST_GUILESS_MAIN(TestUnitMessage)
#include "tst_unitmessage.moc"
