// pellar-ctl on the two LANs of scripts/two-lans: discovery lists every unit
// with the interface it answered on, and a reading or a setting reaches its
// unit through that interface alone, a unit on a foreign subnet included.
// Runs once per unit set.

#include "CtlRun.h"
#include "LanFixture.h"
#include "TestBytes.h"
#include "UnitLog.h"
#include "core/settings/SettingMessages.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <map>
#include <memory>

using namespace lantest;

namespace {

constexpr int QUERIES = 8;
const QString DISCOVERY_HEX = QStringLiteral("7B C8 7D");

core::Octets octets(const QString &dotted)
{
    return core::parseDotted(dotted.toStdString()).value_or(core::Octets{});
}

// What the unit holds, as a reading would give it (its names are ASCII).
core::UnitSettings heldSettings(const QString &unitId)
{
    const QHash<QString, QString> state = unitState(unitId);
    core::UnitSettings settings;
    settings.dhcp = state.value("dhcp") == QLatin1String("on");
    settings.ntp = state.value("ntp") == QLatin1String("on");
    settings.hostName = state.value("hostname").toStdString();
    settings.ip = octets(state.value("ip"));
    settings.netmask = octets(state.value("netmask"));
    settings.gateway = octets(state.value("gateway"));
    settings.ntpServer = octets(state.value("ntp_server"));
    return settings;
}

} // namespace

class TestCtlLans final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void discoverListsEveryUnitOnce();
    void doctorSeesBothLans();
    void inventoryReadsEachUnitThroughItsLan();
    void setReachesTheUnitThroughItsInterface_data();
    void setReachesTheUnitThroughItsInterface();
    void applyKeepsSettingsOnTheirLan();

private:
    std::map<QString, std::unique_ptr<UnitLog>> m_logs;
};

void TestCtlLans::init()
{
    QVERIFY2(!unitsOnTheLans().empty(), "no units; run under scripts/two-lans");
    for (const LanUnit &each : unitsOnTheLans())
        m_logs[each.id] = std::make_unique<UnitLog>(each.id);
}

void TestCtlLans::cleanup()
{
    m_logs.clear();
}

void TestCtlLans::discoverListsEveryUnitOnce()
{
    const CtlResult result = runCtl({"discover", "--json"});

    QVERIFY2(result.exitCode == 0, result.said());
    QStringList listed;
    for (const QJsonValue &unit : result.json().value("units").toArray()) {
        const QJsonObject fields = unit.toObject();
        listed << QStringList{fields.value("address").toString(), fields.value("interface").toString(),
                              fields.value("name").toString()}
                      .join(u' ');
    }
    listed.sort();
    QStringList expected;
    for (const LanUnit &each : unitsOnTheLans())
        expected << QString::fromStdString(each.address + ' ' + each.interface) + " UNIT-" + each.id.toUpper();
    expected.sort();
    QCOMPARE(listed, expected);
}

void TestCtlLans::doctorSeesBothLans()
{
    const CtlResult result = runCtl({"doctor"});

    QVERIFY2(result.exitCode == 0, result.said());
    const QString report = QString::fromUtf8(result.output);
    const QString lanA = QString::fromStdString(lanInterface('a'));
    const QString lanB = QString::fromStdString(lanInterface('b'));
    for (const QString &finding :
         {QStringLiteral("Port 33333: free"), "  " + lanA + " up\n", "  " + lanB + " up\n",
          "route: broadcast 255.255.255.255 dev " + lanA, "route: broadcast 255.255.255.255 dev " + lanB,
          "7B C8 7D to 255.255.255.255:33334 through " + lanA + ", " + lanB,
          QStringLiteral("Answers within 1000 ms: %1 units").arg(unitsOnTheLans().size())})
        QVERIFY2(report.contains(finding), qPrintable(finding + "\n" + report));
    for (const LanUnit &each : unitsOnTheLans())
        QVERIFY2(report.contains(QString::fromStdString(each.address) + ":33334"), qPrintable(report));
}

void TestCtlLans::inventoryReadsEachUnitThroughItsLan()
{
    for (auto &[id, log] : m_logs)
        log->received();

    const CtlResult result = runCtl({"inventory", "--json"});

    QVERIFY2(result.exitCode == 0, result.said());
    // "address interface mac hostname status" per row.
    QStringList rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(result.output).array()) {
        const QJsonObject fields = row.toObject();
        rows << QStringList{fields.value("address").toString(), fields.value("interface").toString(),
                            fields.value("mac").toString(), fields.value("hostname").toString(),
                            fields.value("status").toString()}
                    .join(u' ');
    }
    rows.sort();
    QStringList expected;
    for (const LanUnit &each : unitsOnTheLans()) {
        const QHash<QString, QString> state = unitState(each.id);
        expected << QStringList{QString::fromStdString(each.address), QString::fromStdString(each.interface),
                                state.value("mac"), state.value("hostname"),
                                onForeignSubnet(each) ? "foreign-subnet" : "ok"}
                        .join(u' ');
        // Its eight queries through its own LAN, asked once.
        qsizetype queries = 0;
        for (const Received &datagram : m_logs[each.id]->received())
            queries += datagram.hex != DISCOVERY_HEX ? 1 : 0;
        QCOMPARE(queries, QUERIES);
    }
    expected.sort();
    QCOMPARE(rows, expected);
}

void TestCtlLans::setReachesTheUnitThroughItsInterface_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QStringList>("options");

    if (unitSet() == QLatin1String("default")) {
        QTest::newRow("10.0.2.7 on LAN B") << "10.0.2.7" << QStringList{"--hostname", "lan-b7"};
        QTest::newRow("192.168.0.100, a foreign subnet on LAN B") << "192.168.0.100" << QStringList{"--ntp", "off"};
        QTest::newRow("10.0.1.5 on LAN A, the default route's") << "10.0.1.5" << QStringList{"--gateway", "10.0.1.253"};
    } else {
        // Both units answer; the one heard first is set, through its LAN.
        QTest::newRow("10.0.9.9 on both LANs") << "10.0.9.9" << QStringList{"--hostname", "first-heard"};
    }
}

void TestCtlLans::setReachesTheUnitThroughItsInterface()
{
    QFETCH(QString, address);
    QFETCH(QStringList, options);
    for (auto &[id, log] : m_logs)
        log->received();

    const CtlResult result = runCtl(QStringList{"set", address, "--json"} + options);

    QVERIFY2(result.exitCode == 0, result.said());
    const QJsonObject report = result.json();
    QCOMPARE(report.value("verification").toObject().value("status").toString(), QStringLiteral("passed"));
    const std::string interface = report.value("interface").toString().toStdString();
    LanUnit target;
    for (const LanUnit &each : unitsOnTheLans())
        if (each.address == address.toStdString() && each.interface == interface)
            target = each;
    QVERIFY2(!target.id.isEmpty(), result.said());

    const core::UnitSettings expected = heldSettings(target.id);
    QStringList settingHex;
    for (const core::SettingMessage &message : core::settingMessages(expected))
        settingHex << QString::fromLatin1(toHex(message.bytes));
    for (const LanUnit &each : unitsOnTheLans()) {
        QStringList heard;
        for (const Received &datagram : m_logs[each.id]->received())
            if (datagram.hex != DISCOVERY_HEX)
                heard << datagram.hex;
        if (each.interface != target.interface) {
            // The other LAN hears the discovery and nothing else.
            QVERIFY2(heard.isEmpty(), qPrintable(each.id + ": " + heard.join(u',')));
        } else if (each.id != target.id) {
            // A unit beside it hears the broadcast settings, not the queries.
            QCOMPARE(heard, settingHex);
        } else {
            // Eight queries, the seven settings, and the eight of the check.
            QCOMPARE(heard.mid(QUERIES, settingHex.size()), settingHex);
            QCOMPARE(heard.size(), QUERIES + settingHex.size() + QUERIES);
        }
    }
    // What was asked is what the unit holds now.
    const QJsonObject asked = report.value("asked").toObject();
    QCOMPARE(asked.value("hostname").toString().toStdString(), expected.hostName);
    QCOMPARE(asked.value("ntp").toObject().value("on").toBool(), expected.ntp);
    QCOMPARE(asked.value("gateway").toString().toStdString(), core::dottedText(expected.gateway));
}

// Each unit of the LANs is a simulator of its own, so each takes every
// broadcast setting once it has been queried: on LAN B, the unit beside the
// one set takes its settings too. Apply keeps each LAN's settings on it, and
// stops at the unit that changed unasked.
void TestCtlLans::applyKeepsSettingsOnTheirLan()
{
    QTemporaryDir folder;
    QFile plan(folder.filePath("plan.csv"));
    QVERIFY(plan.open(QIODevice::WriteOnly));
    plan.write("mac,hostname\n");
    QSet<QString> macs; // the units at one address share theirs
    for (const LanUnit &each : unitsOnTheLans())
        if (const QString mac = unitState(each.id).value("mac"); !macs.contains(mac)) {
            macs.insert(mac);
            plan.write((mac + ",plan-" + each.id + '\n').toLatin1());
        }
    plan.close();
    for (auto &[id, log] : m_logs)
        log->received();

    const CtlResult result = runCtl({"apply", plan.fileName(), "--json"});

    QStringList results;
    for (const QJsonValue &row : result.json().value("rows").toArray())
        results << row.toObject().value("result").toString();
    // The settings each unit heard: anything longer than a query.
    const auto settingsHeard = [this](const QString &id) {
        QStringList heard;
        for (const Received &datagram : m_logs[id]->received())
            if (datagram.hex != DISCOVERY_HEX && datagram.hex.size() > QStringLiteral("7B 65 7D").size())
                heard << datagram.hex;
        return heard;
    };
    if (unitSet() != QLatin1String("default")) {
        // One MAC on both LANs: which unit its row means is not known.
        QVERIFY2(result.exitCode == 3, result.said());
        QCOMPARE(results, QStringList(results.size(), "refused"));
        for (const LanUnit &each : unitsOnTheLans())
            QCOMPARE(settingsHeard(each.id), QStringList());
        return;
    }
    QVERIFY2(result.exitCode == 4, result.said());
    QCOMPARE(results, (QStringList{"applied", "applied", "collateral"}));
    const QJsonArray collateral = result.json().value("collateral").toArray();
    QCOMPARE(collateral.size(), 1);
    QCOMPARE(collateral[0].toObject().value("mac").toString(), unitState("b100").value("mac"));
    QCOMPARE(collateral[0].toObject().value("cause").toString(), unitState("b7").value("mac"));
    for (const QString id : {"a5", "b7", "b100"}) {
        QStringList sent;
        for (const core::SettingMessage &message : core::settingMessages(heldSettings(id == "b100" ? "b7" : id)))
            sent << QString::fromLatin1(toHex(message.bytes));
        QCOMPARE(settingsHeard(id), sent);
    }
}

QTEST_GUILESS_MAIN(TestCtlLans)
#include "tst_ctllans.moc"
