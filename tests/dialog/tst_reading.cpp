// Reading a unit's settings: the reload blanks the fields and asks eight
// questions; the answers fill the fields as they come.

#include "DialogFixture.h"
#include "UdpPeer.h"

#include <thread>

using namespace unitlink;

namespace {

// The order counts, because the list is compared with the queries in the order they arrived. Each
// code is 0x64 above that of an answer tried in answers_data(): 0x65 goes with 01, 0x6E with 0A
// and 0x72 with 0E.
const QList<QByteArray> EIGHT_QUERIES{"7B 65 7D", "7B 66 7D", "7B 67 7D", "7B 6E 7D",
                                      "7B 6F 7D", "7B 70 7D", "7B 71 7D", "7B 72 7D"};

// Every field the answers can reach, in one line each, so that a test sees
// both the field it expects to change and every one it expects to stay.
QStringList fieldTexts(const TForm2 &dialog)
{
    // Turns a check box into text so that it can stand in the same list as the edits.
    const auto flag = [](const QCheckBox *box) { return QString::fromLatin1(box->isChecked() ? "on" : "off"); };
    return {QStringLiteral("DHCP=") + flag(dialog.DHCP),
            QStringLiteral("NTP=") + flag(dialog.NTP),
            QStringLiteral("HOSTNAME=") + dialog.HOSTNAME->text(),
            QStringLiteral("GW_ADDRESS=") + dialog.GW_ADDRESS->text(),
            QStringLiteral("MASK_ADDRESS=") + dialog.MASK_ADDRESS->text(),
            QStringLiteral("IP_ADDRESS=") + dialog.IP_ADDRESS->text(),
            QStringLiteral("MAC_ADDRESS=") + dialog.MAC_ADDRESS->text(),
            QStringLiteral("NTP_ADDRESS=") + dialog.NTP_ADDRESS->text()};
}

// Builds the expected texts from those read before the answer: the line with the same field name
// is replaced, the others stay. A name that fieldTexts() does not use would match no line and
// change nothing.
QStringList withField(QStringList texts, const QString &change)
{
    if (change.isEmpty())
        return texts;
    const QString key = change.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
    for (QString &text : texts) {
        if (text.startsWith(key))
            text = change;
    }
    return texts;
}

} // namespace

// Every data row starts with a new fixture, hence with a dialog not yet shown and a listener that
// has counted nothing.
class TestReading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<DialogFixture>(); }
    // Frees the windows and the listener before init() makes the next ones, so that two sets do
    // not exist side by side.
    void cleanup() { m_fixture.reset(); }

    void reloadBlanksAllButTheTarget_data();
    void reloadBlanksAllButTheTarget();
    void answers_data();
    void answers();
    void eightQueriesToTheTarget_data();
    void eightQueriesToTheTarget();

private:
    std::unique_ptr<DialogFixture> m_fixture;
};

void TestReading::reloadBlanksAllButTheTarget_data()
{
    // An empty value means that nothing is sent before the reload.
    QTest::addColumn<QByteArray>("waitingAnswer"); // already queued when the reload starts
    QTest::addColumn<QString>("hostname");

    QTest::newRow("no answer") << QByteArray() << "";
    // Applied by the reload's one pass over pending events, after the blanking.
    QTest::newRow("an answer waiting is applied after the blanking") << QByteArray("7B 03 7D 57 41 49 54 00")
                                                                     << "WAIT";
}

void TestReading::reloadBlanksAllButTheTarget()
{
    QFETCH(QByteArray, waitingAnswer);
    QFETCH(QString, hostname);
    DialogFixture &f = *m_fixture;
    // Lets the reload started by showing run to its end and drops its queries, so that the eight
    // counted below belong to the second reload alone.
    QVERIFY(f.showAndAwaitReload(QStringLiteral("127.0.0.3")));
    f.fillFields();
    // Goes through a real socket instead of answer(), which would apply the bytes at once, before
    // the blanking.
    if (!waitingAnswer.isEmpty()) {
        UdpPeer("127.0.0.3").sendTo("127.0.0.1", LISTEN_PORT, hexBytes(waitingAnswer.constData()));
        // Time for the listener thread to queue it; nothing is delivered
        // meanwhile, as no event is processed.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }

    // As the timer runs it; nothing else runs between its end and the checks.
    f.form2.Timer1Timer();

    const QStringList expected{"DHCP=off",
                               "NTP=off",
                               "HOSTNAME=" + hostname,
                               "GW_ADDRESS=255.255.255.255",
                               "MASK_ADDRESS=255.255.255.255",
                               "IP_ADDRESS=127.0.0.3",
                               "MAC_ADDRESS=__-__-__-__-__-__",
                               "NTP_ADDRESS=255.255.255.255"};
    QCOMPARE(fieldTexts(f.form2), expected);
    // Checked without waiting: all eight queries must have arrived by the time Timer1Timer()
    // returns.
    QCOMPARE(f.units.count(), QUERIES_PER_RELOAD);
    QCOMPARE(f.form1.Log_Grid->RowCount(), 1);
}

void TestReading::answers_data()
{
    // Byte 0 is 7B, byte 1 the code, byte 2 is ignored, and the payload starts at byte 3.
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("change"); // the one field that changes; empty: none

    // Before each row: DHCP on, NTP off, the other fields as fillFields leaves them.
    QTest::newRow("DHCP 01: on, NTP untouched") << QByteArray("7B 01 7D 01") << "";
    // 31 is the ASCII digit 1. Only the binary value 01 means on, so this switches the box off, as
    // 02 does.
    QTest::newRow("DHCP 31: off") << QByteArray("7B 01 7D 31") << "DHCP=off";
    QTest::newRow("DHCP 02: off") << QByteArray("7B 01 7D 02") << "DHCP=off";
    QTest::newRow("DHCP without payload: off") << QByteArray("7B 01 7D") << "DHCP=off";
    QTest::newRow("NTP 01: on") << QByteArray("7B 02 7D 01") << "NTP=on";
    QTest::newRow("NTP, byte 2 ignored") << QByteArray("7B 02 00 01") << "NTP=on";
    QTest::newRow("host name, byte 2 ignored") << QByteArray("7B 03 00 41 42 43") << "HOSTNAME=ABC";
    // The 43 after the 00 is dropped, although it was received.
    QTest::newRow("host name ends at 00") << QByteArray("7B 03 7D 41 42 00 43") << "HOSTNAME=AB";
    QTest::newRow("host name of 13 letters, no 00: whole")
        << QByteArray("7B 03 7D 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D") << "HOSTNAME=ABCDEFGHIJKLM";
    // The payload runs from 41 to 54, and the name is cut after the thirteenth byte, 4D.
    QTest::newRow("host name of 20 letters: first 13")
        << QByteArray("7B 03 7D 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 51 52 53 54")
        << "HOSTNAME=ABCDEFGHIJKLM";
    QTest::newRow("empty host name") << QByteArray("7B 03 7D") << "HOSTNAME=";
    // FC and DF are ü and ß in Latin-1, one byte per letter; read as UTF-8 they would be invalid.
    QTest::newRow("8-bit host name") << QByteArray("7B 03 7D 47 72 FC DF 00") << QString::fromUtf8("HOSTNAME=Grüß");
    QTest::newRow("gateway") << QByteArray("7B 0A 7D C0 A8 01 01") << "GW_ADDRESS=192.168.1.1";
    QTest::newRow("netmask, two bytes short") << QByteArray("7B 0B 7D FF FF") << "MASK_ADDRESS=255.255.0.0";
    QTest::newRow("IP") << QByteArray("7B 0C 7D C0 A8 01 0A") << "IP_ADDRESS=192.168.1.10";
    QTest::newRow("IP without payload") << QByteArray("7B 0C 7D") << "IP_ADDRESS=0.0.0.0";
    QTest::newRow("NTP server") << QByteArray("7B 0E 7D 0A 00 00 01") << "NTP_ADDRESS=10.0.0.1";
    QTest::newRow("MAC in upper case") << QByteArray("7B 0D 7D AB CD EF 01 02 03") << "MAC_ADDRESS=AB-CD-EF-01-02-03";
    // The four missing bytes become 00 and replace the 2B-3C-4D-5E that fillFields() put there.
    QTest::newRow("MAC, four bytes short") << QByteArray("7B 0D 7D 00 1A") << "MAC_ADDRESS=00-1A-00-00-00-00";
    QTest::newRow("discovery answer: nothing, not listed") << QByteArray("7B C8 7D 55 4E 49 54") << "";
    // 65 is the first of the EIGHT_QUERIES; coming in as an answer it must not touch a field.
    QTest::newRow("a query's code: nothing") << QByteArray("7B 65 7D 01") << "";
    QTest::newRow("unknown code: nothing") << QByteArray("7B 04 7D 01") << "";
    // With 7B in front, this payload would switch DHCP off, so the row shows that the first byte
    // is checked.
    QTest::newRow("no brace: nothing") << QByteArray("7C 01 7D 00") << "";
    QTest::newRow("empty: nothing") << QByteArray() << "";
}

void TestReading::answers()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QString, change);
    DialogFixture &f = *m_fixture;
    QVERIFY(f.showAndAwaitReload(QStringLiteral("127.0.0.3")));
    f.fillFields();
    // NTP starts off and DHCP on, so that an answer switching NTP on or DHCP off makes a visible
    // difference.
    f.form2.NTP->setChecked(false);
    f.form2.IP_ADDRESS->setText(QStringLiteral("127.0.0.3"));
    // Taken after all the setting up, so that the answer is the only thing between this and the
    // comparison.
    const QStringList before = fieldTexts(f.form2);

    f.answer(datagram.constData());

    // The full list is compared, so an answer that also changes a second field fails the row.
    QCOMPARE(fieldTexts(f.form2), withField(before, change));
    // While the dialog shows, nothing is logged and nothing listed.
    QCOMPARE(f.form1.Log_Grid->RowCount(), 1);
    QCOMPARE(f.form1.Unit_Grid->RowCount(), 1);
}

// How the target gets into the dialog before the reload under test.
enum class TargetSource { UnitList, TypedOver, IpAnswer };

void TestReading::eightQueriesToTheTarget_data()
{
    QTest::addColumn<TargetSource>("source");
    QTest::addColumn<QString>("target");

    QTest::newRow("showing: the unit chosen in the list") << TargetSource::UnitList << "127.0.0.5";
    QTest::newRow("Reload: an address typed over it") << TargetSource::TypedOver << "127.0.0.7";
    QTest::newRow("Reload: the address an IP answer brought") << TargetSource::IpAnswer << "127.0.0.9";
}

void TestReading::eightQueriesToTheTarget()
{
    QFETCH(TargetSource, source);
    QFETCH(QString, target);
    DialogFixture &f = *m_fixture;
    // The dialog is still hidden here, so the discovery answer puts its sender in the list; while
    // the dialog shows, the same code lists nothing, as answers() checks. Clicking that entry
    // chooses the unit, and showing the dialog starts the reload.
    if (source == TargetSource::UnitList) {
        f.form1.IdUDPServer1UDPRead({hexBytes("7B C8 7D 55"), target.toStdString(), 33334, LISTEN_PORT});
        // A scroll area receives its mouse events on the viewport, so the click has to go there
        // and not to the grid itself.
        QTest::mouseClick(f.form1.Unit_Grid->viewport(), Qt::LeftButton, {},
                          f.form1.Unit_Grid->CellRect(0, 0).center());
        f.form2.show();
    } else {
        QVERIFY(f.showAndAwaitReload(QStringLiteral("127.0.0.3")));
        // Either the address is typed, or an IP answer brings it: 7F 00 00 09 is 127.0.0.9.
        if (source == TargetSource::TypedOver)
            f.form2.IP_ADDRESS->setText(target);
        else
            f.answer("7B 0C 7D 7F 00 00 09");
        QTest::mouseClick(f.form2.JvXPButton1, Qt::LeftButton);
        // The click only disables the button and sets the reload going; no query may have left
        // yet. The queries go out while QTRY_VERIFY below runs the event loop.
        QVERIFY(!f.form2.JvXPButton1->isEnabled());
        QCOMPARE(f.units.count(), 0);
        QTRY_VERIFY(f.form2.JvXPButton1->isEnabled());
        // Enabled again only once every query has gone out.
        QCOMPARE(f.units.count(), QUERIES_PER_RELOAD);
    }

    // Needed for the unit list case, which has not waited so far; after the Reload button the
    // eight are already there.
    QTRY_COMPARE(f.units.count(), QUERIES_PER_RELOAD);
    // A ninth query would arrive during this pause and fail the second count.
    QTest::qWait(QUIET_MS);
    QCOMPARE(f.units.count(), QUERIES_PER_RELOAD);
    QCOMPARE(f.units.hexList(), EIGHT_QUERIES);
    const std::vector<SentDatagram> &sent = f.units.received();
    for (const SentDatagram &query : sent) {
        QCOMPARE(query.sentTo, target);
        // One reload keeps the socket it sends through.
        QCOMPARE(query.fromPort, sent.front().fromPort);
    }
    // Eight queries have seven gaps between them, and the shortest must reach 50 ms, so a single
    // pair sent too close together is enough to fail. The message gives the measured value.
    QVERIFY2(shortestGapMs(sent) >= 50.0, qPrintable(QString::number(shortestGapMs(sent))));
    // In the unit list case this is the only check that the button is usable once the reload has
    // ended.
    QVERIFY(f.form2.JvXPButton1->isEnabled());
}

QTEST_MAIN(TestReading)
#include "tst_reading.moc"
