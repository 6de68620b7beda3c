// Reading a unit's settings: the reload blanks the fields and asks eight
// questions; the answers fill the fields as they come.

#include "DialogFixture.h"

using namespace core;
using ui::UnitSettingsDialog;

namespace {

// Every field the answers can reach, in one line each, so that a test sees
// both the field it expects to change and every one it expects to stay.
QStringList fieldTexts(const UnitSettingsDialog &dialog)
{
    const auto flag = [](const QCheckBox *box) { return QString::fromLatin1(box->isChecked() ? "on" : "off"); };
    return {QStringLiteral("DHCP=") + flag(dialog.dhcpCheck),
            QStringLiteral("NTP=") + flag(dialog.ntpCheck),
            QStringLiteral("HOSTNAME=") + dialog.hostNameEdit->text(),
            QStringLiteral("GW_ADDRESS=") + dialog.gatewayEdit->text(),
            QStringLiteral("MASK_ADDRESS=") + dialog.netmaskEdit->text(),
            QStringLiteral("IP_ADDRESS=") + dialog.ipEdit->text(),
            QStringLiteral("MAC_ADDRESS=") + dialog.macEdit->text(),
            QStringLiteral("NTP_ADDRESS=") + dialog.ntpServerEdit->text()};
}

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

// Puts one field in the state "KEY=value" says, in fieldTexts' terms; false
// for a key it does not know.
bool setField(UnitSettingsDialog &dialog, const QString &state)
{
    const QString key = state.section(QLatin1Char('='), 0, 0);
    const QString value = state.section(QLatin1Char('='), 1);
    if (key == QLatin1String("DHCP"))
        dialog.dhcpCheck->setChecked(value == QLatin1String("on"));
    else if (key == QLatin1String("NTP"))
        dialog.ntpCheck->setChecked(value == QLatin1String("on"));
    else if (key == QLatin1String("MASK_ADDRESS"))
        dialog.netmaskEdit->setText(value);
    else
        return false;
    return true;
}

} // namespace

class TestReading : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<DialogFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void reloadBlanksAllButTheTarget_data();
    void reloadBlanksAllButTheTarget();
    void answers_data();
    void answers();
    void answerThatCannotBeShownEndsInTheErrorBox();
    void eightQueriesToTheTarget_data();
    void eightQueriesToTheTarget();

private:
    std::unique_ptr<DialogFixture> m_fixture;
};

void TestReading::reloadBlanksAllButTheTarget_data()
{
    QTest::addColumn<QByteArray>("waitingAnswer"); // already queued when the reload starts
    QTest::addColumn<QString>("hostname");

    QTest::newRow("no answer") << QByteArray() << "";
    // Applied by the reload's one pass over pending events, after the blanking.
    QTest::newRow("an answer waiting is applied after the blanking") << QByteArray("7B 03 7D 57 41 49 54 00") << "WAIT";
}

void TestReading::reloadBlanksAllButTheTarget()
{
    QFETCH(QByteArray, waitingAnswer);
    QFETCH(QString, hostname);
    DialogFixture &f = *m_fixture;
    QVERIFY(f.showAndAwaitReload(QStringLiteral("127.0.0.3")));
    f.fillFields();
    if (!waitingAnswer.isEmpty()) {
        // Waiting in the event queue when the reload starts, as a delivery
        // that the listener has just asked for would be. (Holding until the
        // listener has the datagram is not enough: it asks for the delivery
        // only once the socket has been quiet a moment.)
        QMetaObject::invokeMethod(
            &f.session, [&f, waitingAnswer] { f.answer(waitingAnswer.constData()); }, Qt::QueuedConnection);
    }

    // As the timer runs it; nothing else runs between its end and the checks.
    f.dialog.queryUnit();

    const QStringList expected{"DHCP=off",
                               "NTP=off",
                               "HOSTNAME=" + hostname,
                               "GW_ADDRESS=255.255.255.255",
                               "MASK_ADDRESS=255.255.255.255",
                               "IP_ADDRESS=127.0.0.3",
                               "MAC_ADDRESS=__-__-__-__-__-__",
                               "NTP_ADDRESS=255.255.255.255"};
    QCOMPARE(fieldTexts(f.dialog), expected);
    QCOMPARE(f.units.count(), QUERIES_PER_RELOAD);
    QCOMPARE(f.mainWindow.eventLog->rowCount(), 1);
}

void TestReading::answers_data()
{
    QTest::addColumn<QString>("start"); // one field set before the answer; empty: none
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("change"); // the one field that changes; empty: none

    // Before each row: DHCP on, NTP off, the other fields as fillFields leaves
    // them, then the row's start.
    QTest::newRow("DHCP 01: on, NTP untouched") << "DHCP=off" << QByteArray("7B 01 7D 01") << "DHCP=on";
    QTest::newRow("DHCP 31: off") << "" << QByteArray("7B 01 7D 31") << "DHCP=off";
    QTest::newRow("DHCP 02: off") << "" << QByteArray("7B 01 7D 02") << "DHCP=off";
    QTest::newRow("DHCP without payload: off") << "" << QByteArray("7B 01 7D") << "DHCP=off";
    QTest::newRow("NTP 01: on") << "" << QByteArray("7B 02 7D 01") << "NTP=on";
    QTest::newRow("NTP, byte 2 ignored") << "" << QByteArray("7B 02 00 01") << "NTP=on";
    QTest::newRow("host name, byte 2 ignored") << "" << QByteArray("7B 03 00 41 42 43") << "HOSTNAME=ABC";
    QTest::newRow("host name ends at 00") << "" << QByteArray("7B 03 7D 41 42 00 43") << "HOSTNAME=AB";
    QTest::newRow("host name of 13 letters, no 00: whole")
        << "" << QByteArray("7B 03 7D 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D") << "HOSTNAME=ABCDEFGHIJKLM";
    QTest::newRow("host name of 20 letters: first 13")
        << "" << QByteArray("7B 03 7D 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 51 52 53 54")
        << "HOSTNAME=ABCDEFGHIJKLM";
    QTest::newRow("empty host name") << "" << QByteArray("7B 03 7D") << "HOSTNAME=";
    QTest::newRow("8-bit host name") << "" << QByteArray("7B 03 7D 47 72 FC DF 00")
                                     << QString::fromUtf8("HOSTNAME=Grüß");
    QTest::newRow("gateway") << "" << QByteArray("7B 0A 7D C0 A8 01 01") << "GW_ADDRESS=192.168.1.1";
    QTest::newRow("netmask, two bytes short")
        << "MASK_ADDRESS=255.255.255.255" << QByteArray("7B 0B 7D FF FF") << "MASK_ADDRESS=255.255.0.0";
    QTest::newRow("IP") << "" << QByteArray("7B 0C 7D C0 A8 01 0A") << "IP_ADDRESS=192.168.1.10";
    QTest::newRow("IP without payload") << "" << QByteArray("7B 0C 7D") << "IP_ADDRESS=0.0.0.0";
    QTest::newRow("NTP server") << "" << QByteArray("7B 0E 7D 0A 00 00 01") << "NTP_ADDRESS=10.0.0.1";
    QTest::newRow("MAC in upper case") << "" << QByteArray("7B 0D 7D AB CD EF 01 02 03")
                                       << "MAC_ADDRESS=AB-CD-EF-01-02-03";
    QTest::newRow("MAC, four bytes short") << "" << QByteArray("7B 0D 7D 00 1A") << "MAC_ADDRESS=00-1A-00-00-00-00";
    QTest::newRow("discovery answer: nothing, not listed") << "" << QByteArray("7B C8 7D 55 4E 49 54") << "";
    QTest::newRow("a query's code: nothing") << "" << QByteArray("7B 65 7D 01") << "";
    QTest::newRow("unknown code: nothing") << "" << QByteArray("7B 04 7D 01") << "";
    QTest::newRow("no brace: nothing") << "" << QByteArray("7C 01 7D 00") << "";
    QTest::newRow("empty: nothing") << "" << QByteArray() << "";
}

void TestReading::answers()
{
    QFETCH(QString, start);
    QFETCH(QByteArray, datagram);
    QFETCH(QString, change);
    DialogFixture &f = *m_fixture;
    QVERIFY(f.showAndAwaitReload(QStringLiteral("127.0.0.3")));
    f.fillFields();
    f.dialog.ntpCheck->setChecked(false);
    f.dialog.ipEdit->setText(QStringLiteral("127.0.0.3"));
    if (!start.isEmpty())
        QVERIFY2(setField(f.dialog, start), qPrintable(start));
    const QStringList before = fieldTexts(f.dialog);
    // A field that already shows what the answer brings cannot show that the
    // answer was taken.
    QVERIFY2(change.isEmpty() || !before.contains(change), qPrintable(change));

    f.answer(datagram.constData());

    QCOMPARE(fieldTexts(f.dialog), withField(before, change));
}

void TestReading::answerThatCannotBeShownEndsInTheErrorBox()
{
    DialogFixture &f = *m_fixture;
    QVERIFY(f.showAndAwaitReload(QStringLiteral("127.0.0.3")));
    f.fillFields();
    const QStringList before = fieldTexts(f.dialog);

    // A flag's item with an address's value: the dialog's handler raises, and
    // the raise must end in the box, not travel through Qt's signal delivery.
    ItemAnswer answer;
    answer.item = SettingItem::Dhcp;
    answer.value = Octets{10, 0, 0, 1};
    Q_EMIT f.session.answerReceived(answer, Ipv4Address{}, 0);

    QCOMPARE(f.app.boxTexts.size(), 1);
    QCOMPARE(fieldTexts(f.dialog), before);
}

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
    if (source == TargetSource::UnitList) {
        f.session.handleDatagram(receivedFrom(target.toLatin1().constData(), UNIT_PORT, "7B C8 7D 55"));
        QTest::mouseClick(f.mainWindow.unitList->viewport(), Qt::LeftButton, {},
                          f.mainWindow.unitList->cellRect(0, 0).center());
        f.dialog.show();
    } else {
        QVERIFY(f.showAndAwaitReload(QStringLiteral("127.0.0.3")));
        if (source == TargetSource::TypedOver)
            f.dialog.ipEdit->setText(target);
        else
            f.answer("7B 0C 7D 7F 00 00 09");
        QTest::mouseClick(f.dialog.reloadButton, Qt::LeftButton);
        QVERIFY(!f.dialog.reloadButton->isEnabled());
        QCOMPARE(f.units.count(), 0);
        QTRY_VERIFY(f.dialog.reloadButton->isEnabled());
        // Enabled again only once every query has gone out.
        QCOMPARE(f.units.count(), QUERIES_PER_RELOAD);
    }

    QTRY_COMPARE(f.units.count(), QUERIES_PER_RELOAD);
    for (const SentDatagram &query : f.units.received())
        QCOMPARE(query.sentTo, target);
    QCOMPARE(f.sentBeforeNextDiscovery().size(), QUERIES_PER_RELOAD);
    QVERIFY(f.dialog.reloadButton->isEnabled());
}

QTEST_MAIN(TestReading)
#include "tst_reading.moc"
