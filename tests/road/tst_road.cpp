// The typical road, end to end: the program and three simulated units in one
// private network. Find the units, choose one, read its settings, change them
// and write them back; the simulator's log and state file show what arrived.

#include "AppFixture.h"
#include "TestBytes.h"
#include "UdpPeer.h"
#include "UnitSimProcess.h"
#include "core/message/UnitMessage.h"
#include "ui/widgets/IpAddressEdit.h"
#include "ui/widgets/MaskedEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <signal.h>

using namespace core;
using ui::MainWindow;
using ui::UnitSettingsDialog;

namespace {

const QString PROGRAM_ADDRESS = QStringLiteral("127.0.0.1");
const QString BROADCAST = QStringLiteral("255.255.255.255");
const QString CHOSEN_UNIT = QStringLiteral("127.0.0.3");

QList<Received> fromProgram(const QList<Received> &received)
{
    QList<Received> sent;
    for (const Received &datagram : received)
        if (datagram.sender.section(u':', 0, 0) == PROGRAM_ADDRESS)
            sent << datagram;
    return sent;
}

QStringList destinationsAndBytes(const QList<Received> &received)
{
    QStringList texts;
    for (const Received &datagram : received)
        texts << datagram.toAddress + QStringLiteral(" ") + datagram.hex;
    return texts;
}

QStringList unitState(const QHash<QString, QString> &state, int unit)
{
    QStringList texts;
    for (const char *key : {"dhcp", "ntp", "hostname", "ip", "netmask", "gateway", "ntp_server", "mac"})
        texts << QString::fromLatin1(key) + QLatin1Char('=')
                     + state.value(QStringLiteral("unit%1.%2").arg(unit).arg(QLatin1String(key)));
    return texts;
}

QStringList dialogFields(const UnitSettingsDialog &dialog)
{
    return {dialog.dhcpCheck->isChecked() ? QStringLiteral("dhcp=on") : QStringLiteral("dhcp=off"),
            dialog.ntpCheck->isChecked() ? QStringLiteral("ntp=on") : QStringLiteral("ntp=off"),
            QStringLiteral("hostname=") + dialog.hostNameEdit->text(),
            QStringLiteral("ip=") + dialog.ipEdit->text(),
            QStringLiteral("netmask=") + dialog.netmaskEdit->text(),
            QStringLiteral("gateway=") + dialog.gatewayEdit->text(),
            QStringLiteral("ntp_server=") + dialog.ntpServerEdit->text(),
            QStringLiteral("mac=") + dialog.macEdit->text()};
}

// Steps run inside the dialog's modal loop. A failed check there ends the
// steps early; the dialog is then closed, so that the test can report it
// instead of waiting for a click that never comes.
class InsideModal final
{
public:
    explicit InsideModal(QDialog &dialog)
        : m_dialog(dialog)
    {
    }
    ~InsideModal()
    {
        if (m_dialog.isVisible())
            m_dialog.reject();
    }

private:
    QDialog &m_dialog;
};

} // namespace

class TestRoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findReadAndWriteAUnit();
};

void TestRoad::findReadAndWriteAUnit()
{
    UnitSimProcess sim;
    QVERIFY2(sim.startWithStateFile({QStringLiteral("--units"), QStringLiteral("3")}), qPrintable(sim.errors()));
    AppFixture app;
    MainWindow &mainWindow = *app.mainWindow;
    UnitSettingsDialog &dialog = *app.dialog;

    // Discovery: the three units in the order of their answers.
    QTest::mouseClick(mainWindow.broadcastButton, Qt::LeftButton);
    QTRY_COMPARE(mainWindow.unitList->rowCount(), 4);
    QCOMPARE(app.unitRow(0), (QStringList{"127.0.0.2", "33334", "33333"}));
    QCOMPARE(app.unitRow(1), (QStringList{"127.0.0.3", "33334", "33333"}));
    QCOMPARE(app.unitRow(2), (QStringList{"127.0.0.4", "33334", "33333"}));
    // A unit that answers again, here to someone else's discovery, is logged
    // but not listed twice. Not the unit chosen below: two answers from one
    // address may be two units there, and "Set Target" would ask first.
    const QString answersTwice = QStringLiteral("127.0.0.4");
    UdpPeer("127.0.0.50").sendTo(answersTwice.toStdString(), UNIT_PORT, buildDiscovery());
    QTRY_COMPARE(mainWindow.eventLog->rowCount(), 5);
    QCOMPARE(mainWindow.unitList->rowCount(), 4);
    QCOMPARE(app.logRow(0)[3], QStringLiteral("UNIT-1"));
    QCOMPARE(app.logRow(1)[3], QStringLiteral("UNIT-2"));
    QCOMPARE(app.logRow(2)[3], QStringLiteral("UNIT-3"));
    QCOMPARE(app.logRow(3).mid(1), (QStringList{answersTwice, "33334", "UNIT-3"}));

    // Choosing the second unit.
    QTest::mouseClick(mainWindow.unitList->viewport(), Qt::LeftButton, {},
                      mainWindow.unitList->cellRect(0, 1).center());
    QCOMPARE(dialog.ipEdit->text(), CHOSEN_UNIT);
    QVERIFY(mainWindow.setupUnitButton->isEnabled());

    // Reading and writing, inside the modal dialog. Each setting message is
    // noted with the count of sockets the sending endpoint had opened.
    std::vector<std::uint64_t> socketsAtSetting;
    std::uint64_t socketsBefore = 0;
    QObject::connect(app.session, &UnitSession::settingMessageSent, &mainWindow,
                     [&] { socketsAtSetting.push_back(app.session->sendingEndpoint().socketsOpened()); });
    bool setTargetPressed = false;
    QTimer::singleShot(0, &dialog, [&] {
        const InsideModal closesOnFailure(dialog);
        QCOMPARE(QApplication::activeModalWidget(), &dialog);
        const QStringList unit2{"dhcp=off",
                                "ntp=on",
                                "hostname=unit2",
                                "ip=127.0.0.3",
                                "netmask=255.0.0.0",
                                "gateway=127.0.0.1",
                                "ntp_server=127.0.0.1",
                                "mac=02-00-7F-00-00-03"};
        QTRY_COMPARE(dialogFields(dialog), unit2);

        for (QCheckBox *box : {dialog.dhcpCheck, dialog.ntpCheck}) {
            const QPoint onTheBox(box->height() / 2, box->height() / 2);
            QTest::mouseClick(box, Qt::LeftButton, {}, onTheBox);
        }
        dialog.hostNameEdit->setFocus();
        dialog.hostNameEdit->selectAll();
        QTest::keyClicks(dialog.hostNameEdit, QStringLiteral("road-unit"));
        dialog.gatewayEdit->setText(QStringLiteral("127.0.0.254"));
        dialog.netmaskEdit->setText(QStringLiteral("255.255.0.0"));
        dialog.ntpServerEdit->setText(QStringLiteral("127.0.0.123"));
        socketsBefore = app.session->sendingEndpoint().socketsOpened();
        QTest::mouseClick(dialog.setTargetButton, Qt::LeftButton);
        setTargetPressed = true;
    });
    QTest::mouseClick(mainWindow.setupUnitButton, Qt::LeftButton);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(setTargetPressed);
    QVERIFY(!dialog.isVisible());
    QVERIFY(app.session->listeningEndpoint().isActive());
    QVERIFY(mainWindow.setupUnitButton->isEnabled());
    QCOMPARE(mainWindow.unitList->rowCount(), 4);
    // Answers that came while the dialog showed went to it, not to the log.
    QCOMPARE(mainWindow.eventLog->rowCount(), 5);

    // The chosen unit took every setting; the others kept theirs.
    const QStringList written{"dhcp=on",
                              "ntp=off",
                              "hostname=road-unit",
                              "ip=127.0.0.3",
                              "netmask=255.255.0.0",
                              "gateway=127.0.0.254",
                              "ntp_server=127.0.0.123",
                              "mac=02-00-7F-00-00-03"};
    QTRY_COMPARE(unitState(sim.state(), 2), written);
    const auto state = sim.state();
    QCOMPARE(state.value(QStringLiteral("unit1.hostname")), QStringLiteral("unit1"));
    QCOMPARE(state.value(QStringLiteral("unit3.hostname")), QStringLiteral("unit3"));

    QCOMPARE(sim.stop(SIGTERM), 0);
    const QList<Received> received = fromProgram(sim.received());
    const QString unit = CHOSEN_UNIT + QLatin1Char(' ');
    const QString all = BROADCAST + QLatin1Char(' ');
    const QStringList expected{
        all + "7B C8 7D",
        unit + "7B 65 7D",
        unit + "7B 66 7D",
        unit + "7B 67 7D",
        unit + "7B 6E 7D",
        unit + "7B 6F 7D",
        unit + "7B 70 7D",
        unit + "7B 71 7D",
        unit + "7B 72 7D",
        unit + "7B 01 7D 01",
        all + "7B 02 7D 00",
        all + "7B 03 7D 72 6F 61 64 2D 75 6E 69 74 00",
        all + "7B 0A 7D 7F 00 00 FE",
        all + "7B 0B 7D FF FF 00 00",
        all + "7B 0C 7D 7F 00 00 03",
        all + "7B 0E 7D 7F 00 00 7B",
    };
    QVERIFY2(destinationsAndBytes(received) == expected, qPrintable(sim.output()));
    // The queries share one socket; each setting message has a socket of its
    // own, opened for it (a new port would not tell: the kernel may hand a
    // new socket the port of one just closed).
    for (int query = 2; query <= 8; ++query)
        QCOMPARE(received[query].sender, received[1].sender);
    QCOMPARE(socketsAtSetting.size(), std::size_t(7));
    for (std::size_t setting = 0; setting < socketsAtSetting.size(); ++setting)
        QCOMPARE(socketsAtSetting[setting], socketsBefore + setting + 1);

    qInfo().noquote() << "simulator's log of the road:\n" + sim.output();
}

QTEST_MAIN(TestRoad)
#include "tst_road.moc"
