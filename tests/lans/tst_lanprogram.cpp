// The program on two LANs (scripts/two-lans): discovery finds the units behind
// both interfaces, and everything the dialog sends for a unit leaves by the
// interface it was heard on. Runs once per unit set; each set brings its own
// rows.

#include "AppFixture.h"
#include "LanFixture.h"
#include "TestBytes.h"
#include "UnitLog.h"
#include "UnitPortListener.h"
#include "core/net/NetworkInterfaces.h"
#include "core/units/UnitsTableModel.h"
#include "ui/units/UnitsWindow.h"
#include "ui/widgets/IpAddressEdit.h"
#include "ui/widgets/MaskedEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QSortFilterProxyModel>

#include <map>
#include <memory>

using namespace lantest;

namespace {

constexpr int WAIT_MS = 5000;
constexpr int QUERIES = 8;
constexpr int SETTING_MESSAGES = 7;
constexpr int SETTING_PAUSE_MS = 100;
// The units' logs stamp each datagram with the kernel's arrival time on the
// unit's side of the bridge, in whole milliseconds; the way there can hold
// one datagram back a moment longer than the next.
constexpr int ARRIVAL_JITTER_MS = 2;

unsigned interfaceIndex(const std::string &name)
{
    for (const core::NetworkInterface &interface : core::broadcastInterfaces())
        if (interface.name == name)
            return interface.index;
    return 0;
}

bool setLink(const std::string &interface, const char *state)
{
    return QProcess::execute(QStringLiteral("ip"), {QStringLiteral("link"), QStringLiteral("set"),
                                                    QString::fromStdString(interface), QString::fromLatin1(state)})
           == 0;
}

} // namespace

class TestLanProgram final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void discoveryListsEveryUnitOnce();
    void readingFillsTheDialog_data();
    void readingFillsTheDialog();
    void settingsStayOnTheUnitsLan_data();
    void settingsStayOnTheUnitsLan();
    void aFailedInterfaceIsSkippedAndNamed();
    void unitsWindowReadsBothLans();

private:
    // Discovers, and waits until every unit of the set is listed.
    bool discoverAll();
    // The row of the unit with this id in the unit list, or -1.
    int rowOf(const LanUnit &unit) const;
    // Picks the row and shows the dialog (not modally, so that the test goes
    // on), and waits for the reading to be answered.
    bool readUnit(const LanUnit &unit);
    LanUnit unit(const QString &id) const;

    std::unique_ptr<AppFixture> m_app;
    std::map<QString, std::unique_ptr<UnitLog>> m_logs;
    std::map<QString, qsizetype> m_heardDuringReading;
};

void TestLanProgram::init()
{
    QVERIFY2(!unitsOnTheLans().empty(), "no units; run under scripts/two-lans");
    m_app = std::make_unique<AppFixture>();
    for (const LanUnit &each : unitsOnTheLans())
        m_logs[each.id] = std::make_unique<UnitLog>(each.id);
}

void TestLanProgram::cleanup()
{
    m_app.reset();
    m_logs.clear();
}

LanUnit TestLanProgram::unit(const QString &id) const
{
    for (const LanUnit &each : unitsOnTheLans())
        if (each.id == id)
            return each;
    throw std::runtime_error("no unit " + id.toStdString());
}

bool TestLanProgram::discoverAll()
{
    m_app->mainWindow->discoverUnits();
    return QTest::qWaitFor([this] { return m_app->session->unitList().size() == unitsOnTheLans().size(); }, WAIT_MS);
}

int TestLanProgram::rowOf(const LanUnit &wanted) const
{
    const core::UnitList &units = m_app->session->unitList();
    for (std::size_t row = 0; row < units.size(); ++row) {
        const core::ListedUnit &listed = units.at(row);
        if (listed.address.text() == wanted.address && listed.interfaceIndex == interfaceIndex(wanted.interface))
            return int(row);
    }
    return -1;
}

bool TestLanProgram::readUnit(const LanUnit &wanted)
{
    const int row = rowOf(wanted);
    if (row < 0)
        return false;
    m_app->mainWindow->pickUnit(m_app->mainWindow->unitList->cellRect(0, row).center());
    for (auto &[id, log] : m_logs)
        log->received();
    const QString mac = unitState(wanted.id).value(QStringLiteral("mac"));
    m_app->dialog->show();
    if (!QTest::qWaitFor([&] { return m_app->dialog->macEdit->text() == mac; }, WAIT_MS))
        return false;
    // The reading has sent its queries by the time answers show: wait for
    // the unit to have logged them all, then note what every unit heard.
    qsizetype queries = 0;
    if (!QTest::qWaitFor([&] { return (queries += m_logs[wanted.id]->received().size()) >= QUERIES; }, WAIT_MS))
        return false;
    m_heardDuringReading.clear();
    for (auto &[id, log] : m_logs)
        m_heardDuringReading[id] = id == wanted.id ? queries : log->received().size();
    return true;
}

void TestLanProgram::discoveryListsEveryUnitOnce()
{
    QVERIFY(discoverAll());
    // Late or repeated answers add nothing.
    m_app->mainWindow->discoverUnits();
    QVERIFY(discoverAll());
    // A unit answers in order, by one way: once the program has taken in
    // every unit's answer to a query it sent after the discovery, it has
    // taken in everything they answered before.
    core::UnitSession &session = *m_app->session;
    const std::size_t logged = session.eventLog().size();
    for (const LanUnit &each : unitsOnTheLans())
        session.sendQuery(core::Ipv4Address(*core::parseDotted(each.address)), core::SettingItem::Mac,
                          core::UnitSession::sendingInterface(interfaceIndex(each.interface)));
    QVERIFY(QTest::qWaitFor(
        [&] {
            std::size_t answers = 0;
            for (std::size_t row = logged; row < session.eventLog().size(); ++row)
                answers += session.eventLog().at(row).message.empty() ? 1 : 0;
            return answers == unitsOnTheLans().size();
        },
        WAIT_MS));
    QCOMPARE(m_app->session->unitList().size(), unitsOnTheLans().size());
    for (const LanUnit &each : unitsOnTheLans())
        QVERIFY2(rowOf(each) >= 0, qPrintable(each.id));
}

void TestLanProgram::readingFillsTheDialog_data()
{
    QTest::addColumn<QString>("unitId");
    for (const LanUnit &each : unitsOnTheLans())
        QTest::newRow(qPrintable(each.id)) << each.id;
}

void TestLanProgram::readingFillsTheDialog()
{
    QFETCH(QString, unitId);
    const LanUnit wanted = unit(unitId);
    QVERIFY(discoverAll());
    QVERIFY(readUnit(wanted));
    const QHash<QString, QString> state = unitState(unitId);
    ui::UnitSettingsDialog &dialog = *m_app->dialog;
    QCOMPARE(dialog.ipEdit->text(), state.value(QStringLiteral("ip")));
    QTRY_COMPARE(dialog.ntpServerEdit->text(), state.value(QStringLiteral("ntp_server")));
    QCOMPARE(dialog.netmaskEdit->text(), state.value(QStringLiteral("netmask")));
    QCOMPARE(dialog.gatewayEdit->text(), state.value(QStringLiteral("gateway")));
    QCOMPARE(dialog.hostNameEdit->text(), state.value(QStringLiteral("hostname")));
    QCOMPARE(dialog.dhcpCheck->isChecked() ? "on" : "off", state.value(QStringLiteral("dhcp")));
    QCOMPARE(dialog.ntpCheck->isChecked() ? "on" : "off", state.value(QStringLiteral("ntp")));
    // The eight queries reached this unit, and no other unit heard any.
    for (const auto &[id, heard] : m_heardDuringReading)
        QCOMPARE(heard, id == unitId ? QUERIES : 0);
    dialog.hide();
}

void TestLanProgram::settingsStayOnTheUnitsLan_data()
{
    QTest::addColumn<QString>("unitId");
    QTest::addColumn<QString>("newAddress"); // typed into the IP field; empty: kept

    if (unitSet() == QLatin1String("default")) {
        QTest::newRow("10.0.2.7 as read") << "b7" << QString();
        QTest::newRow("10.0.2.7 re-addressed to another subnet") << "b7"
                                                                 << "172.16.5.5";
        QTest::newRow("10.0.1.5 as read") << "a5" << QString();
    } else {
        QTest::newRow("10.0.9.9 on LAN B") << "b9" << QString();
    }
}

void TestLanProgram::settingsStayOnTheUnitsLan()
{
    QFETCH(QString, unitId);
    QFETCH(QString, newAddress);
    const LanUnit target = unit(unitId);
    QVERIFY(discoverAll());
    QVERIFY(readUnit(target));
    ui::UnitSettingsDialog &dialog = *m_app->dialog;
    if (!newAddress.isEmpty())
        dialog.ipEdit->setText(newAddress);
    dialog.hostNameEdit->setText(QStringLiteral("lan-") + unitId);
    QList<QByteArray> expected;
    for (const core::SettingMessage &message : core::settingMessages(dialog.shownSettings()))
        expected << toHex(message.bytes);
    std::map<std::string, std::uint64_t> sentBefore;
    for (const char lan : {'a', 'b'})
        sentBefore[lanInterface(lan)] = unitMessagesSent(lanInterface(lan));
    // The system hands the program's own broadcasts to a socket of this
    // namespace too, with the interface they left by.
    UnitPortListener leaving;

    dialog.sendSettings();

    QTRY_COMPARE(leaving.count(), SETTING_MESSAGES);
    QCOMPARE(leaving.hexList(), expected);
    for (const SentDatagram &datagram : leaving.received()) {
        QCOMPARE(datagram.sentTo, QStringLiteral("255.255.255.255"));
        QCOMPARE(datagram.interfaceIndex, interfaceIndex(target.interface));
    }

    // Every unit on the target's LAN hears the seven broadcasts, in order; no
    // unit on the other LAN hears anything.
    for (const LanUnit &each : unitsOnTheLans()) {
        UnitLog &log = *m_logs[each.id];
        if (each.interface != target.interface) {
            QVERIFY2(log.received().isEmpty(), qPrintable(each.id));
            continue;
        }
        QList<Received> received;
        QVERIFY(QTest::qWaitFor(
            [&] {
                received += log.received();
                return received.size() >= SETTING_MESSAGES;
            },
            WAIT_MS));
        QList<QByteArray> hex;
        for (const Received &datagram : received) {
            hex << datagram.hex.toLatin1();
            QCOMPARE(datagram.to, QStringLiteral("255.255.255.255"));
        }
        QCOMPARE(hex, expected);
        for (qsizetype i = 1; i < received.size(); ++i)
            QVERIFY2(received[i - 1].at.msecsTo(received[i].at) >= SETTING_PAUSE_MS - ARRIVAL_JITTER_MS,
                     qPrintable(QStringLiteral("%1 ms").arg(received[i - 1].at.msecsTo(received[i].at))));
    }
    for (const char lan : {'a', 'b'}) {
        const std::string interface = lanInterface(lan);
        const bool targetsLan = interface == target.interface;
        QVERIFY2((unitMessagesSent(interface) != sentBefore[interface]) == targetsLan, interface.c_str());
    }
    QTRY_COMPARE(unitState(unitId).value(QStringLiteral("hostname")), QStringLiteral("lan-") + unitId);
}

void TestLanProgram::aFailedInterfaceIsSkippedAndNamed()
{
    if (unitSet() != QLatin1String("default"))
        QSKIP("one unit set is enough");
    QVERIFY(discoverAll());
    const std::string lanB = lanInterface('b');
    QVERIFY(setLink(lanB, "down"));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^discovery not sent through %1: Socket-Fehler # \\d+ .+")
                                                .arg(QString::fromStdString(lanB))));
    m_app->mainWindow->discoverUnits();
    QVERIFY(m_app->boxTexts.isEmpty());
    QTRY_COMPARE(m_app->session->unitList().size(), std::size_t(1));
    QCOMPARE(m_app->session->unitList().at(0).address.text(), unit(QStringLiteral("a5")).address);
    QVERIFY(setLink(lanB, "up"));
}

// The units window reads every unit through its LAN: a unit on a foreign
// subnet is flagged, and units at one address on two LANs are two units,
// each on its own interface, not a conflict.
void TestLanProgram::unitsWindowReadsBothLans()
{
    QTest::keyClick(m_app->mainWindow, Qt::Key_U, Qt::ControlModifier);
    ui::UnitsWindow &window = m_app->mainWindow->unitsWindow();
    QSignalSpy finished(&window, &ui::UnitsWindow::readingFinished);
    QVERIFY(window.isVisible());
    QVERIFY(finished.wait(WAIT_MS));

    using Model = core::UnitsTableModel;
    QStringList rows; // "address interface status"
    for (int row = 0; row < window.proxy->rowCount(); ++row)
        rows << QStringList{window.proxy->index(row, Model::ADDRESS).data().toString(),
                            window.proxy->index(row, Model::INTERFACE).data().toString(),
                            window.proxy->index(row, Model::STATUS).data().toString()}
                    .join(u' ');
    rows.sort();
    QStringList expected;
    for (const LanUnit &each : unitsOnTheLans())
        expected << QString::fromStdString(each.address + ' ' + each.interface + ' ')
                        + (onForeignSubnet(each) ? "foreign-subnet" : "ok");
    expected.sort();
    QCOMPARE(rows, expected);
}

QTEST_MAIN(TestLanProgram)
#include "tst_lanprogram.moc"
