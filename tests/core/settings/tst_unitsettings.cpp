/*
 * Checks the translation between a unit's settings and its datagrams in both directions, and the
 * order in which items are queried. Received bytes go through decodeAnswer and then
 * UnitSettings::apply, while settingMessages turns settings into bytes and a destination. Rows
 * carry their change as a function: the decoding test runs it on default settings to get the
 * expected result, the sending test on baseSettings to get the input. BASE_MESSAGES is the encoded
 * form of baseSettings, so the two have to change together.
 */
#include "TestBytes.h"
#include "core/settings/SettingMessages.h"

#include <QTest>

#include <functional>

using namespace core;

namespace {

using Change = std::function<void(UnitSettings &)>;

// What every row of the message table starts from: a unit set up by hand.
UnitSettings baseSettings()
{
    // The gateway, address and NTP server differ in their last octet (1, 20 and 2), so swapped
    // fields would show in the messages.
    UnitSettings settings;
    settings.dhcp = false;
    settings.ntp = true;
    settings.hostName = "unit1";
    settings.gateway = {192, 168, 1, 1};
    settings.netmask = {255, 255, 255, 0};
    settings.ip = {192, 168, 1, 20};
    settings.ntpServer = {192, 168, 1, 2};
    settings.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    return settings;
}

const QStringList BASE_MESSAGES{"7B 01 7D 00",          "7B 02 7D 01",          "7B 03 7D 75 6E 69 74 31 00",
                                "7B 0A 7D C0 A8 01 01", "7B 0B 7D FF FF FF 00", "7B 0C 7D C0 A8 01 14",
                                "7B 0E 7D C0 A8 01 02"};

} // namespace

Q_DECLARE_METATYPE(Change)

class TestUnitSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void decodedAnswers_data();
    void decodedAnswers();
    void flagsKeepTheirByte_data();
    void flagsKeepTheirByte();
    void settingMessages_data();
    void settingMessages();
    void queriedInOrder();
};

// The change in each row names the one member the datagram may touch. An empty change means the
// settings stay at their defaults.
void TestUnitSettings::decodedAnswers_data()
{
    QTest::addColumn<ByteVector>("datagram");
    QTest::addColumn<bool>("isItem");
    QTest::addColumn<Change>("expected"); // applied to default settings

    QTest::newRow("DHCP on") << hexBytes("7B 01 7D 01") << true << Change([](UnitSettings &s) { s.dhcp = true; });
    // Only 01 switches the flag on in these rows; 02 still decodes as an item, with the value off.
    QTest::newRow("DHCP 02 is off") << hexBytes("7B 01 7D 02") << true << Change([](UnitSettings &) {});
    // Counted from zero, byte 2 is 00 here where the other rows have 7D, and the answer is still
    // accepted.
    QTest::newRow("NTP on, byte 2 not looked at")
        << hexBytes("7B 02 00 01") << true << Change([](UnitSettings &s) { s.ntp = true; });
    // The payload has 15 bytes, 41 to 4F, and no terminator. The name ends after 13 of them, at M,
    // and the last two are dropped.
    QTest::newRow("host name of 13 without NUL")
        << hexBytes("7B 03 7D 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F") << true
        << Change([](UnitSettings &s) { s.hostName = "ABCDEFGHIJKLM"; });
    QTest::newRow("gateway") << hexBytes("7B 0A 7D 0A 00 00 01") << true << Change([](UnitSettings &s) {
        s.gateway = {10, 0, 0, 1};
    });
    QTest::newRow("netmask cut short reads zeros") << hexBytes("7B 0B 7D FF FF") << true << Change([](UnitSettings &s) {
        s.netmask = {255, 255, 0, 0};
    });
    QTest::newRow("IP") << hexBytes("7B 0C 7D C0 A8 01 0A") << true << Change([](UnitSettings &s) {
        s.ip = {192, 168, 1, 10};
    });
    QTest::newRow("MAC") << hexBytes("7B 0D 7D AB CD EF 01 02 03") << true
                         << Change([](UnitSettings &s) { s.mac = {0xAB, 0xCD, 0xEF, 0x01, 0x02, 0x03}; });
    QTest::newRow("NTP server") << hexBytes("7B 0E 7D 0A 00 00 02") << true << Change([](UnitSettings &s) {
        s.ntpServer = {10, 0, 0, 2};
    });
    // The last three rows must give no answer at all, which differs from an item with an empty or
    // zero value.
    QTest::newRow("discovery answer is no item") << hexBytes("7B C8 7D 41") << false << Change([](UnitSettings &) {});
    QTest::newRow("query code is no item") << hexBytes("7B 65 7D") << false << Change([](UnitSettings &) {});
    QTest::newRow("lone brace is no item") << hexBytes("7B") << false << Change([](UnitSettings &) {});
}

void TestUnitSettings::decodedAnswers()
{
    QFETCH(ByteVector, datagram);
    QFETCH(bool, isItem);
    QFETCH(Change, expected);
    const auto answer = decodeAnswer(ReceiveBuffer(datagram));
    QCOMPARE(answer.has_value(), isItem);
    UnitSettings wanted;
    expected(wanted);
    // Without an answer this stays at its defaults and must equal wanted, which the row left
    // unchanged.
    UnitSettings decoded;
    if (answer)
        decoded.apply(*answer);
    QCOMPARE(decoded, wanted);
}

// A flag answer carries both the decoded bool and the byte received. These rows show that the byte
// survives even where several values all mean off.
void TestUnitSettings::flagsKeepTheirByte_data()
{
    QTest::addColumn<ByteVector>("datagram");
    QTest::addColumn<bool>("on");
    QTest::addColumn<int>("flagByte");

    QTest::newRow("DHCP 01") << hexBytes("7B 01 7D 01") << true << 0x01;
    QTest::newRow("DHCP 02: off, yet kept") << hexBytes("7B 01 7D 02") << false << 0x02;
    QTest::newRow("NTP FF: off, yet kept") << hexBytes("7B 02 7D FF") << false << 0xFF;
    // A missing payload reads as 00, so the flag is off and the answer still counts.
    QTest::newRow("NTP without payload") << hexBytes("7B 02 7D") << false << 0x00;
}

void TestUnitSettings::flagsKeepTheirByte()
{
    QFETCH(ByteVector, datagram);
    QFETCH(bool, on);
    QFETCH(int, flagByte);
    const auto answer = decodeAnswer(ReceiveBuffer(datagram));
    // Stops the test on an empty optional before the lines below dereference it.
    QVERIFY(answer);
    // std::get throws if the value holds another kind, so this also checks that a flag decodes to
    // a bool.
    QCOMPARE(std::get<bool>(answer->value), on);
    // The cast gives both sides the same type, as QCOMPARE requires, and prints a failure as a
    // number.
    QCOMPARE(int(answer->flagByte), flagByte);
}

void TestUnitSettings::settingMessages_data()
{
    QTest::addColumn<Change>("change");
    // An index into BASE_MESSAGES, where 0 is DHCP and 6 the NTP server.
    QTest::addColumn<int>("changedMessage"); // -1: none
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("dhcpToTarget");

    QTest::newRow("as set up") << Change([](UnitSettings &) {}) << -1 << QByteArray() << false;
    QTest::newRow("DHCP on goes to the target")
        << Change([](UnitSettings &s) { s.dhcp = true; }) << 0 << QByteArray("7B 01 7D 01") << true;
    QTest::newRow("NTP off") << Change([](UnitSettings &s) { s.ntp = false; }) << 1 << QByteArray("7B 02 7D 00")
                             << false;
    QTest::newRow("empty host name") << Change([](UnitSettings &s) { s.hostName.clear(); }) << 2
                                     << QByteArray("7B 03 7D 00") << false;
    // The terminator is added to the full 13 characters, making a payload of 14 bytes.
    QTest::newRow("13-character host name as held")
        << Change([](UnitSettings &s) { s.hostName = "ABCDEFGHIJKLM"; }) << 2
        << QByteArray("7B 03 7D 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 00") << false;
    // The escape ends at u, which is no hex digit, so the name is the two bytes E4 75. They go out
    // unconverted, not as UTF-8.
    QTest::newRow("Latin-1 host name byte for byte")
        << Change([](UnitSettings &s) { s.hostName = "\xE4u"; }) << 2 << QByteArray("7B 03 7D E4 75 00") << false;
    QTest::newRow("gateway keeps zero octets") << Change([](UnitSettings &s) {
        s.gateway = {10, 0, 0, 1};
    }) << 3 << QByteArray("7B 0A 7D 0A 00 00 01")
                                               << false;
    QTest::newRow("unanswered netmask") << Change([](UnitSettings &s) {
        s.netmask = {255, 255, 255, 255};
    }) << 4 << QByteArray("7B 0B 7D FF FF FF FF")
                                        << false;
    QTest::newRow("IP") << Change([](UnitSettings &s) {
        s.ip = {10, 0, 0, 7};
    }) << 5 << QByteArray("7B 0C 7D 0A 00 00 07")
                        << false;
    // An address of zeros is still sent with all four octets; it does not count as unset.
    QTest::newRow("NTP server") << Change([](UnitSettings &s) {
        s.ntpServer = {0, 0, 0, 0};
    }) << 6 << QByteArray("7B 0E 7D 00 00 00 00")
                                << false;
    QTest::newRow("the MAC is never sent")
        << Change([](UnitSettings &s) { s.mac = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}; }) << -1 << QByteArray() << false;
}

void TestUnitSettings::settingMessages()
{
    QFETCH(Change, change);
    QFETCH(int, changedMessage);
    QFETCH(QByteArray, message);
    QFETCH(bool, dhcpToTarget);
    UnitSettings settings = baseSettings();
    change(settings);
    // Only one entry is replaced, so the comparison also proves that the other messages stay the
    // same and that none is added or lost.
    QStringList expected = BASE_MESSAGES;
    if (changedMessage >= 0)
        expected[changedMessage] = QString::fromLatin1(message);

    // The qualifier is needed: inside this class the plain name would find the test method of the
    // same name.
    const auto messages = core::settingMessages(settings);
    QStringList sent;
    for (const SettingMessage &each : messages)
        sent << QString::fromLatin1(toHex(each.bytes));
    QCOMPARE(sent, expected);
    // The list comparison above returns on failure, so a first message, the DHCP one, is certain
    // to exist here.
    QCOMPARE(messages[0].destination, dhcpToTarget ? Destination::Target : Destination::Broadcast);
    for (std::size_t i = 1; i < messages.size(); ++i)
        QCOMPARE(messages[i].destination, Destination::Broadcast);
}

void TestUnitSettings::queriedInOrder()
{
    // Code 13, the MAC, stands between 12 and 14: it is queried although it is never sent as a
    // setting.
    QList<int> codes;
    for (const SettingItem item : QUERIED_ITEMS)
        codes << messageCode(item);
    // The extra parentheses keep the macro from splitting the list at its commas, which braces
    // alone would not prevent.
    QCOMPARE(codes, (QList<int>{1, 2, 3, 10, 11, 12, 13, 14}));
}

QTEST_GUILESS_MAIN(TestUnitSettings)
#include "tst_unitsettings.moc"
