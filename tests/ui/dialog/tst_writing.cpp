// Writing a unit's settings: "Set Target" sends seven messages and closes;
// every other way out of the dialog sends nothing.

#include "DialogFixture.h"

#include <functional>
#include <optional>

using namespace core;
using ui::UnitSettingsDialog;

// Registers the type with Qt's metatype system, since the data-driven rows below pass whole
// settings through a test column.
Q_DECLARE_METATYPE(core::UnitSettings)

namespace {

const QString BROADCAST = QStringLiteral("255.255.255.255");
// Compared as a whole with the recorded box text, so the line break in the middle has to be
// exactly CR LF.
const QString NO_ROUTE_BOX = QStringLiteral("Socket-Fehler # 10065\r\nKeine Route zum Host.");
// RELOAD_BLANKS repeats this address octet by octet; change the two together.
const QString RELOADED_TARGET = QStringLiteral("127.0.0.3");

// What a user can enter in the dialog, kept as text just as it is typed. There is no MAC here,
// because the tests treat that field apart from the rest.
struct Fields {
    bool dhcp = false;
    bool ntp = false;
    // Rows fill these by position and all five are strings, so a swapped pair still compiles and
    // only shows up as wrong settings.
    QString hostname, gateway, netmask, ip, ntpServer;
};

const Fields DHCP_ON_FIELDS{true, false, "unit1", "192.168.1.1", "255.255.255.0", "127.0.0.20", "192.168.1.2"};

// What a reload of RELOADED_TARGET leaves when no answer comes; every row
// below differs from it only where it says.
const UnitSettings RELOAD_BLANKS = [] {
    UnitSettings settings;
    // Without an answer these three read as all 255, while the IP is the address that was asked.
    // The flags, the host name and the MAC keep their defaults.
    settings.gateway = settings.netmask = settings.ntpServer = {255, 255, 255, 255};
    settings.ip = {127, 0, 0, 3};
    return settings;
}();

// Works on a copy, so a row names only the values it expects to change and the shared blanks stay
// as they are for the next row.
UnitSettings blanksWith(const std::function<void(UnitSettings &)> &change)
{
    UnitSettings settings = RELOAD_BLANKS;
    change(settings);
    return settings;
}

// One line per value, the host name as bytes, so that a failure shows which
// value differs.
QStringList settingsTexts(const UnitSettings &settings)
{
    const auto address = [](const Octets &octets) { return QString::fromStdString(dottedText(octets)); };
    const auto flag = [](bool on) { return QString::fromLatin1(on ? "on" : "off"); };
    return {QStringLiteral("dhcp=") + flag(settings.dhcp),
            QStringLiteral("ntp=") + flag(settings.ntp),
            QStringLiteral("hostName=") + QString::fromLatin1(toHex(QByteArray::fromStdString(settings.hostName))),
            QStringLiteral("gateway=") + address(settings.gateway),
            QStringLiteral("netmask=") + address(settings.netmask),
            QStringLiteral("ip=") + address(settings.ip),
            QStringLiteral("ntpServer=") + address(settings.ntpServer),
            QStringLiteral("mac=") + QString::fromStdString(formatMac(settings.mac))};
}

// Leaves the MAC field alone; whoever needs text there sets it afterwards.
void typeFields(UnitSettingsDialog &dialog, const Fields &fields)
{
    dialog.dhcpCheck->setChecked(fields.dhcp);
    dialog.ntpCheck->setChecked(fields.ntp);
    dialog.hostNameEdit->setText(fields.hostname);
    dialog.gatewayEdit->setText(fields.gateway);
    dialog.netmaskEdit->setText(fields.netmask);
    dialog.ipEdit->setText(fields.ip);
    dialog.ntpServerEdit->setText(fields.ntpServer);
}

} // namespace

class TestWriting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<DialogFixture>(); }
    // Dropped here rather than by the assignment in init(), which would build the new fixture
    // while the old one is still alive.
    void cleanup() { m_fixture.reset(); }

    void fieldsBecomeSettings_data();
    void fieldsBecomeSettings();
    void setTargetSendsWhatTheFieldsShow();
    void leavingWithoutSetTargetSendsNothing_data();
    void leavingWithoutSetTargetSendsNothing();
    void failedSendShowsOneBox_data();
    void failedSendShowsOneBox();

private:
    std::unique_ptr<DialogFixture> m_fixture;
};

void TestWriting::fieldsBecomeSettings_data()
{
    QTest::addColumn<std::optional<Fields>>("fields"); // none: as a reload without answers left them
    QTest::addColumn<QByteArray>("hostnameAnswer");    // applied after the fields, when given
    QTest::addColumn<UnitSettings>("settings");

    // The test types a MAC in every row, yet no row expects one: the MAC of the blanks has to
    // survive.
    QTest::newRow("typed, DHCP on; the MAC field is not taken")
        << std::optional(DHCP_ON_FIELDS) << QByteArray() << blanksWith([](UnitSettings &s) {
               s.dhcp = true;
               s.hostName = "unit1";
               s.gateway = {192, 168, 1, 1};
               s.netmask = {255, 255, 255, 0};
               s.ip = {127, 0, 0, 20};
               s.ntpServer = {192, 168, 1, 2};
           });
    QTest::newRow("typed, DHCP off, NTP on, empty host name")
        << std::optional(Fields{false, true, "", "10.0.0.1", "255.0.0.0", "192.168.1.20", "0.0.0.0"}) << QByteArray()
        << blanksWith([](UnitSettings &s) {
               s.ntp = true;
               s.gateway = {10, 0, 0, 1};
               s.netmask = {255, 0, 0, 0};
               s.ip = {192, 168, 1, 20};
               s.ntpServer = {0, 0, 0, 0};
           });
    QTest::newRow("a reload without answers: its blanks") << std::optional<Fields>() << QByteArray() << RELOAD_BLANKS;
    // After the three leading bytes, 41 to 4D are the letters A to M, with no closing 00: the name
    // ends where the message does.
    QTest::newRow("13-letter host name from an answer: whole")
        << std::optional<Fields>() << QByteArray("7B 03 7D 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D")
        << blanksWith([](UnitSettings &s) { s.hostName = "ABCDEFGHIJKLM"; });
    // The closing 00 is not part of the name, and FC and DF must come back as single bytes, not as
    // a two-byte encoding of each letter.
    QTest::newRow("8-bit host name from an answer: the same bytes back")
        << std::optional<Fields>() << QByteArray("7B 03 7D 47 72 FC DF 00")
        << blanksWith([](UnitSettings &s) { s.hostName = "Gr\xFC\xDF"; });
}

// The order matters: the reload blanks the fields first, then typed values replace them, and an
// answer comes last so that it overwrites only the host name.
void TestWriting::fieldsBecomeSettings()
{
    QFETCH(std::optional<Fields>, fields);
    QFETCH(QByteArray, hostnameAnswer);
    QFETCH(UnitSettings, settings);
    DialogFixture &f = *m_fixture;
    QVERIFY(f.showAndAwaitReload(RELOADED_TARGET));
    if (fields)
        typeFields(f.dialog, *fields);
    f.dialog.macEdit->setText(QStringLiteral("00-1A-2B-3C-4D-5E"));
    if (!hostnameAnswer.isEmpty())
        f.answer(hostnameAnswer.constData());

    QCOMPARE(settingsTexts(f.dialog.shownSettings()), settingsTexts(settings));
}

void TestWriting::setTargetSendsWhatTheFieldsShow()
{
    DialogFixture &f = *m_fixture;
    QVERIFY(f.showAndAwaitReload(RELOADED_TARGET));
    typeFields(f.dialog, DHCP_ON_FIELDS);

    QTest::mouseClick(f.dialog.setTargetButton, Qt::LeftButton);

    // Checked without waiting: the click itself has to close the dialog. The arrival of the
    // messages, in contrast, needs the event loop and is waited for.
    QVERIFY(!f.dialog.isVisible());
    QTRY_COMPARE(f.units.count(), SETTING_MESSAGES);
    // DHCP on goes to the address in the IP field, which was typed over the
    // unit that was read.
    QCOMPARE(f.units.received().front().sentTo, DHCP_ON_FIELDS.ip);
    // The settings in the order of Fields: DHCP on, NTP off, "unit1" with a closing 00, then the
    // four addresses as raw octets. The IP, for example, is 7F 00 00 14 for 127.0.0.20.
    const QList<QByteArray> messages{"7B 01 7D 01",          "7B 02 7D 00",          "7B 03 7D 75 6E 69 74 31 00",
                                     "7B 0A 7D C0 A8 01 01", "7B 0B 7D FF FF FF 00", "7B 0C 7D 7F 00 00 14",
                                     "7B 0E 7D C0 A8 01 02"};
    // Compares the complete list, so an extra, missing or reordered message fails as well.
    QCOMPARE(f.sentBeforeNextDiscovery(), messages);
    QVERIFY(f.app.boxTexts.isEmpty());
}

// Two of these close the dialog; the three key presses must leave it open.
enum class Leaving { Cancel, CloseBox, EscapeInHostname, EnterInHostname, EnterOnSetTarget };

void TestWriting::leavingWithoutSetTargetSendsNothing_data()
{
    QTest::addColumn<Leaving>("leaving");
    QTest::addColumn<bool>("staysOpen");

    QTest::newRow("Cancel") << Leaving::Cancel << false;
    QTest::newRow("close box") << Leaving::CloseBox << false;
    QTest::newRow("Escape presses nothing") << Leaving::EscapeInHostname << true;
    QTest::newRow("Enter presses nothing") << Leaving::EnterInHostname << true;
    QTest::newRow("Enter on Set Target presses nothing") << Leaving::EnterOnSetTarget << true;
}

// The fields are filled first, so that there is something to send if one of these ways out did
// write the settings.
void TestWriting::leavingWithoutSetTargetSendsNothing()
{
    QFETCH(Leaving, leaving);
    QFETCH(bool, staysOpen);
    DialogFixture &f = *m_fixture;
    QVERIFY(f.showAndAwaitReload(QStringLiteral("127.0.0.3")));
    f.fillFields();
    // Taken after filling and compared at the end: a key that started a reload or cleared a field
    // would change them.
    const QString hostname = f.dialog.hostNameEdit->text();
    const QString netmask = f.dialog.netmaskEdit->text();

    switch (leaving) {
    case Leaving::Cancel: QTest::mouseClick(f.dialog.cancelButton, Qt::LeftButton); break;
    case Leaving::CloseBox: f.dialog.close(); break;
    case Leaving::EscapeInHostname: QTest::keyClick(f.dialog.hostNameEdit, Qt::Key_Escape); break;
    case Leaving::EnterInHostname: QTest::keyClick(f.dialog.hostNameEdit, Qt::Key_Return); break;
    case Leaving::EnterOnSetTarget:
        // With the focus on it the button receives the keys itself, the likeliest case for Enter
        // to press it. Return and the keypad's Enter are different keys to Qt, so both are tried.
        f.dialog.setTargetButton->setFocus();
        QTest::keyClick(f.dialog.setTargetButton, Qt::Key_Return);
        QTest::keyClick(f.dialog.setTargetButton, Qt::Key_Enter, Qt::KeypadModifier);
        break;
    }

    QCOMPARE(f.sentBeforeNextDiscovery(), QList<QByteArray>());
    QCOMPARE(f.dialog.isVisible(), staysOpen);
    QCOMPARE(f.dialog.hostNameEdit->text(), hostname);
    QCOMPARE(f.dialog.netmaskEdit->text(), netmask);
    QVERIFY(f.dialog.dhcpCheck->isChecked());
    QVERIFY(f.app.boxTexts.isEmpty());
}

// Both buttons run into the same error but leave Reload differently: still enabled after Set
// Target, disabled after a failed Reload.
void TestWriting::failedSendShowsOneBox_data()
{
    QTest::addColumn<bool>("setTarget"); // else Reload
    QTest::addColumn<bool>("reloadEnabledAfter");

    QTest::newRow("Set Target: DHCP on to an address without a route") << true << true;
    QTest::newRow("Reload from an address without a route") << false << false;
}

void TestWriting::failedSendShowsOneBox()
{
    QFETCH(bool, setTarget);
    QFETCH(bool, reloadEnabledAfter);
    DialogFixture &f = *m_fixture;
    QVERIFY(f.showAndAwaitReload(QStringLiteral("127.0.0.3")));
    // An address from a block reserved for documentation, so no real unit is meant by it.
    f.dialog.ipEdit->setText(QStringLiteral("203.0.113.9"));
    // With DHCP on, Set Target sends to the address in the IP field, which makes the unreachable
    // address count.
    f.dialog.dhcpCheck->setChecked(true);

    QTest::mouseClick(setTarget ? f.dialog.setTargetButton : f.dialog.reloadButton, Qt::LeftButton);

    // Waits for the first box only. The full comparison two lines down comes after more events
    // have run, so a second box, say one for each of the seven messages, would be seen there.
    QTRY_COMPARE(f.app.boxTexts.size(), 1);
    QCOMPARE(f.sentBeforeNextDiscovery(), QList<QByteArray>());
    QCOMPARE(f.app.boxTexts, QStringList{NO_ROUTE_BOX});
    QCOMPARE(f.app.boxTitles, QStringList{ui::applicationTitle()});
    // Unlike a successful Set Target, a failed one keeps the dialog open.
    QVERIFY(f.dialog.isVisible());
    QCOMPARE(f.dialog.reloadButton->isEnabled(), reloadEnabledAfter);
}

QTEST_MAIN(TestWriting)
#include "tst_writing.moc"
