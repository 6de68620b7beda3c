// Writing a unit's settings: "Set Target" sends seven messages and closes;
// every other way out of the dialog sends nothing.

#include "DialogFixture.h"

using namespace unitlink;

namespace {

const QString BROADCAST = QStringLiteral("255.255.255.255");
// Compared as a whole, so the line break must stay a carriage return followed by a line feed.
const QString NO_ROUTE_BOX = QStringLiteral("Socket-Fehler # 10065\r\nKeine Route zum Host.");

struct Fields {
    bool dhcp = false;
    bool ntp = false;
    QString hostname, gateway, netmask, ip, ntpServer;
};

} // namespace

class TestWriting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<DialogFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void setTarget_data();
    void setTarget();
    void leavingWithoutSetTargetSendsNothing_data();
    void leavingWithoutSetTargetSendsNothing();
    void failedSendShowsOneBoxAndStops_data();
    void failedSendShowsOneBoxAndStops();

private:
    std::unique_ptr<DialogFixture> m_fixture;
};

void TestWriting::setTarget_data()
{
    QTest::addColumn<std::optional<Fields>>("fields");  // none: as a reload without answers left them
    QTest::addColumn<QByteArray>("hostnameAnswer");     // applied after the fields, when given
    QTest::addColumn<QString>("dhcpDestination");
    QTest::addColumn<QList<QByteArray>>("messages");

    QTest::newRow("DHCP on: to the IP field, over the target")
        << std::optional(Fields{true, false, "unit1", "192.168.1.1", "255.255.255.0", "127.0.0.20", "192.168.1.2"})
        << QByteArray() << "127.0.0.20"
        << QList<QByteArray>{"7B 01 7D 01", "7B 02 7D 00", "7B 03 7D 75 6E 69 74 31 00", "7B 0A 7D C0 A8 01 01",
                             "7B 0B 7D FF FF FF 00", "7B 0C 7D 7F 00 00 14", "7B 0E 7D C0 A8 01 02"};
    // An empty host name is still sent, as the closing 00 alone.
    QTest::newRow("DHCP off: broadcast; empty host name")
        << std::optional(Fields{false, true, "", "10.0.0.1", "255.0.0.0", "192.168.1.20", "0.0.0.0"}) << QByteArray()
        << BROADCAST
        << QList<QByteArray>{"7B 01 7D 00", "7B 02 7D 01", "7B 03 7D 00", "7B 0A 7D 0A 00 00 01",
                             "7B 0B 7D FF 00 00 00", "7B 0C 7D C0 A8 01 14", "7B 0E 7D 00 00 00 00"};
    // Gateway, netmask and NTP server go out as FF FF FF FF when left blank by the reload. The IP
    // field still holds the target, hence 7F 00 00 03.
    QTest::newRow("a reload without answers: its blanks")
        << std::optional<Fields>() << QByteArray() << BROADCAST
        << QList<QByteArray>{"7B 01 7D 00", "7B 02 7D 00", "7B 03 7D 00", "7B 0A 7D FF FF FF FF",
                             "7B 0B 7D FF FF FF FF", "7B 0C 7D 7F 00 00 03", "7B 0E 7D FF FF FF FF"};
    // The answer carries 13 characters and no closing 00. All 13 must be kept, and the 00 is added
    // on sending.
    QTest::newRow("13-letter host name from an answer: sent whole")
        << std::optional<Fields>() << QByteArray("7B 03 7D 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D") << BROADCAST
        << QList<QByteArray>{"7B 01 7D 00", "7B 02 7D 00", "7B 03 7D 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 00",
                             "7B 0A 7D FF FF FF FF", "7B 0B 7D FF FF FF FF", "7B 0C 7D 7F 00 00 03",
                             "7B 0E 7D FF FF FF FF"};
    // FC and DF must survive the way into the text field and out again as single bytes. Encoding
    // the text as UTF-8 would turn each into two.
    QTest::newRow("8-bit host name from an answer: the same bytes back")
        << std::optional<Fields>() << QByteArray("7B 03 7D 47 72 FC DF 00") << BROADCAST
        << QList<QByteArray>{"7B 01 7D 00", "7B 02 7D 00", "7B 03 7D 47 72 FC DF 00", "7B 0A 7D FF FF FF FF",
                             "7B 0B 7D FF FF FF FF", "7B 0C 7D 7F 00 00 03", "7B 0E 7D FF FF FF FF"};
}

void TestWriting::setTarget()
{
    QFETCH(std::optional<Fields>, fields);
    QFETCH(QByteArray, hostnameAnswer);
    QFETCH(QString, dhcpDestination);
    QFETCH(QList<QByteArray>, messages);
    DialogFixture &f = *m_fixture;
    // The message count and list below are exact, so the reload has to be over before anything is
    // changed or sent.
    QVERIFY(f.showAndAwaitReload(QStringLiteral("127.0.0.3")));
    if (fields) {
        f.form2.DHCP->setChecked(fields->dhcp);
        f.form2.NTP->setChecked(fields->ntp);
        f.form2.HOSTNAME->setText(fields->hostname);
        f.form2.GW_ADDRESS->setText(fields->gateway);
        f.form2.MASK_ADDRESS->setText(fields->netmask);
        f.form2.IP_ADDRESS->setText(fields->ip);
        f.form2.NTP_ADDRESS->setText(fields->ntpServer);
    }
    // The MAC field is filled in, yet no expected message contains its bytes: it is shown but
    // never written to the unit.
    f.form2.MAC_ADDRESS->setText(QStringLiteral("00-1A-2B-3C-4D-5E"));
    // Comes after the fields because an answer overwrites the host name typed there.
    if (!hostnameAnswer.isEmpty())
        f.answer(hostnameAnswer.constData());

    QTest::mouseClick(f.form2.JvXPButton3, Qt::LeftButton);

    // Checked without waiting: the dialog must already be closed when the click returns.
    QVERIFY(!f.form2.isVisible());
    QTRY_COMPARE(f.units.count(), SETTING_MESSAGES);
    // The wait above ends at the seventh message. This pause gives an eighth the time to arrive
    // and fail the comparison.
    QTest::qWait(QUIET_MS);
    QCOMPARE(f.units.hexList(), messages);
    const std::vector<SentDatagram> &sent = f.units.received();
    QCOMPARE(sent.front().sentTo, dhcpDestination);
    for (std::size_t i = 1; i < sent.size(); ++i) {
        QCOMPARE(sent[i].sentTo, BROADCAST);
        // Each message leaves from a socket opened just for it.
        QVERIFY(sent[i].fromPort != sent[i - 1].fromPort);
    }
    // Seven messages have six gaps between them, and even the shortest must last 100 ms. The
    // measured value is printed on failure.
    QVERIFY2(shortestGapMs(sent) >= 100.0, qPrintable(QString::number(shortestGapMs(sent))));
    QVERIFY(f.form1.IdUDPClient1.isActive());
    QVERIFY(f.app.boxTexts.isEmpty());
}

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

// Fills the fields, leaves or presses a key, then checks that nothing was sent and that the fields
// kept their contents. A reload would show up too, since it sends queries and blanks the fields.
void TestWriting::leavingWithoutSetTargetSendsNothing()
{
    QFETCH(Leaving, leaving);
    QFETCH(bool, staysOpen);
    DialogFixture &f = *m_fixture;
    QVERIFY(f.showAndAwaitReload(QStringLiteral("127.0.0.3")));
    f.fillFields();
    const QString hostname = f.form2.HOSTNAME->text();
    const QString netmask = f.form2.MASK_ADDRESS->text();

    switch (leaving) {
    case Leaving::Cancel: QTest::mouseClick(f.form2.JvXPButton4, Qt::LeftButton); break;
    case Leaving::CloseBox: f.form2.close(); break;
    case Leaving::EscapeInHostname: QTest::keyClick(f.form2.HOSTNAME, Qt::Key_Escape); break;
    case Leaving::EnterInHostname: QTest::keyClick(f.form2.HOSTNAME, Qt::Key_Return); break;
    // The button has the focus, the likeliest state for a key to press it. Qt reports the main
    // Return key and the keypad's Enter as different keys, so both are tried.
    case Leaving::EnterOnSetTarget:
        f.form2.JvXPButton3->setFocus();
        QTest::keyClick(f.form2.JvXPButton3, Qt::Key_Return);
        QTest::keyClick(f.form2.JvXPButton3, Qt::Key_Enter, Qt::KeypadModifier);
        break;
    }

    // That nothing is sent can only be shown by waiting for it first.
    QTest::qWait(QUIET_MS);
    QCOMPARE(f.form2.isVisible(), staysOpen);
    QCOMPARE(f.units.count(), 0);
    QCOMPARE(f.form2.HOSTNAME->text(), hostname);
    QCOMPARE(f.form2.MASK_ADDRESS->text(), netmask);
    QVERIFY(f.form2.DHCP->isChecked());
    QVERIFY(f.app.boxTexts.isEmpty());
}

void TestWriting::failedSendShowsOneBoxAndStops_data()
{
    QTest::addColumn<bool>("setTarget"); // else Reload
    QTest::addColumn<bool>("reloadEnabledAfter");

    // The two cases differ in the state they leave: Reload stays enabled after a failed Set
    // Target, but is disabled after its own failure.
    QTest::newRow("Set Target: DHCP on to an address without a route") << true << true;
    QTest::newRow("Reload from an address without a route") << false << false;
}

void TestWriting::failedSendShowsOneBoxAndStops()
{
    QFETCH(bool, setTarget);
    QFETCH(bool, reloadEnabledAfter);
    DialogFixture &f = *m_fixture;
    QVERIFY(f.showAndAwaitReload(QStringLiteral("127.0.0.3")));
    f.form2.IP_ADDRESS->setText(QStringLiteral("203.0.113.9"));
    // With DHCP on, the first message goes to the IP field's address, so Set Target fails at once.
    // With it off, that message would be broadcast and the address never tried as a destination.
    f.form2.DHCP->setChecked(true);

    QTest::mouseClick(setTarget ? f.form2.JvXPButton3 : f.form2.JvXPButton1, Qt::LeftButton);

    QTRY_COMPARE(f.app.boxTexts.size(), 1);
    // The pause gives further boxes time to appear, as they would if sending went on and failed
    // again.
    QTest::qWait(QUIET_MS);
    QCOMPARE(f.app.boxTexts, QStringList{NO_ROUTE_BOX});
    QCOMPARE(f.app.boxTitles, QStringList{shell::applicationTitle()});
    // The six messages after the first are broadcast and would reach the listener, so a count of 0
    // proves that sending stopped at the failure.
    QCOMPARE(f.units.count(), 0);
    QVERIFY(f.form2.isVisible());
    QCOMPARE(f.form2.JvXPButton1->isEnabled(), reloadEnabledAfter);
}

QTEST_MAIN(TestWriting)
#include "tst_writing.moc"
