// The reverse-path filter on the two LANs: the unit at 192.168.0.100 on LAN B
// is on a subnet of its own, and LAN A has the default route. pellar-ctl
// doctor tells whether its answer was dropped, and why, in its verdict.

#include "../ctl/CtlRun.h"
#include "LanFixture.h"

#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QTest>

using namespace lantest;

namespace {

const QString FOREIGN_UNIT = QStringLiteral("192.168.0.100");
const QString FOREIGN_SUBNET = QStringLiteral("192.168.0.0/24");

bool writeRpFilter(const QString &confName, int mode)
{
    QFile file(QStringLiteral("/proc/sys/net/ipv4/conf/%1/rp_filter").arg(confName));
    return file.open(QIODevice::WriteOnly) && file.write(QByteArray::number(mode) + '\n') > 0;
}

int ip(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("ip"), arguments);
}

QList<QJsonObject> findingsOf(const QJsonObject &doctor, const QString &certainty)
{
    QList<QJsonObject> found;
    for (const QJsonValue &check : doctor.value("checks").toArray())
        for (const QJsonValue &finding : check.toObject().value("findings").toArray())
            if (finding.toObject().value("cause") == QLatin1String("reverse_path_filter")
                && finding.toObject().value("certainty") == certainty)
                found << finding.toObject();
    return found;
}

} // namespace

class TestReversePath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void foreignUnitBehindTheFilter_data();
    void foreignUnitBehindTheFilter();

private:
    QString m_lanA;
    QString m_lanB;
    QString m_gateway;
};

void TestReversePath::initTestCase()
{
    if (unitSet() != QLatin1String("default"))
        QSKIP("needs the unit on a foreign subnet of the default set");
    m_lanA = QString::fromStdString(lanInterface('a'));
    m_lanB = QString::fromStdString(lanInterface('b'));
    m_gateway = qEnvironmentVariable("LAN_A_GATEWAY");
    // The foreign unit alone: with no other answer, doctor ends in a verdict.
    for (const LanUnit &unit : unitsOnTheLans())
        if (QString::fromStdString(unit.address) != FOREIGN_UNIT)
            QCOMPARE(unitHelper({"stop", unit.id}), 0);
}

void TestReversePath::cleanup()
{
    for (const QString &conf : {QStringLiteral("all"), m_lanA, m_lanB})
        QVERIFY(writeRpFilter(conf, 0));
    ip({"route", "del", FOREIGN_SUBNET});
    ip({"route", "replace", "default", "via", m_gateway, "dev", m_lanA});
}

void TestReversePath::foreignUnitBehindTheFilter_data()
{
    QTest::addColumn<int>("allMode");
    QTest::addColumn<int>("lanBMode");
    QTest::addColumn<bool>("defaultRoute");
    QTest::addColumn<bool>("routeToItsSubnet");
    QTest::addColumn<bool>("heard");

    // The laptop: default route on one network, the unit on the other.
    QTest::newRow("strict, the way back by LAN A") << 0 << 1 << true << false << false;
    // The bench computer without a default route.
    QTest::newRow("loose, no way back") << 2 << 0 << false << false << false;
    QTest::newRow("strict, a route to its subnet by LAN B") << 0 << 1 << true << true << true;
    QTest::newRow("loose, a route to its subnet") << 2 << 0 << false << true << true;
}

void TestReversePath::foreignUnitBehindTheFilter()
{
    QFETCH(int, allMode);
    QFETCH(int, lanBMode);
    QFETCH(bool, defaultRoute);
    QFETCH(bool, routeToItsSubnet);
    QFETCH(bool, heard);

    QVERIFY(writeRpFilter(QStringLiteral("all"), allMode));
    QVERIFY(writeRpFilter(m_lanB, lanBMode));
    if (!defaultRoute)
        QCOMPARE(ip({"route", "del", "default"}), 0);
    if (routeToItsSubnet)
        QCOMPARE(ip({"route", "add", FOREIGN_SUBNET, "dev", m_lanB}), 0);

    const CtlResult result = runCtl({"doctor", "--json"});
    const QJsonObject doctor = result.json();
    const QJsonArray units = doctor.value("units").toArray();
    if (heard) {
        QVERIFY2(result.exitCode == 0, result.said());
        QCOMPARE(units.size(), 1);
        QCOMPARE(units.first().toObject().value("address").toString(), FOREIGN_UNIT);
        QVERIFY(findingsOf(doctor, QStringLiteral("measured")).isEmpty());
        return;
    }
    QVERIFY2(result.exitCode == 3, result.said());
    QVERIFY(units.isEmpty());
    // The kernel counted the drop, and the verdict names it with the way out.
    const QJsonObject verdict = doctor.value("verdict").toObject().value("finding").toObject();
    QCOMPARE(findingsOf(doctor, QStringLiteral("measured")), QList<QJsonObject>{verdict});
    const QString fix = verdict.value("fix").toString();
    QVERIFY2(fix.contains("sudo ip route add 192.168.0.0/24 dev ") && fix.contains(m_lanB), result.said());
    // Foreseen from the settings too, for LAN B.
    QStringList foreseen;
    for (const QJsonObject &finding : findingsOf(doctor, QStringLiteral("likely")))
        foreseen << finding.value("text").toString();
    QVERIFY2(foreseen.join('\n').contains(m_lanB + "'s rp_filter"), result.said());
}

QTEST_GUILESS_MAIN(TestReversePath)
#include "tst_reversepath.moc"
