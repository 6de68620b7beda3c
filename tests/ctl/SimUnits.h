#pragma once
// What the simulated units hold and what they received, as the tests of
// get, set and apply look at it: a unit's settings as it starts, its keys in
// the state file, and the setting messages among the datagrams.

#include "SimTraffic.h"
#include "UnitSimProcess.h"
#include "core/settings/SettingTable.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <string>

// The codes of the seven setting messages, as the simulator's log shows them.
inline const QSet<QString> SETTING_CODES{"01", "02", "03", "0A", "0B", "0C", "0E"};

// Unit k of the simulator as it starts (see unit-sim --help).
inline core::UnitSettings startSettings(int unit)
{
    core::UnitSettings settings;
    settings.dhcp = false;
    settings.ntp = true;
    settings.hostName = "unit" + std::to_string(unit);
    settings.ip = {127, 0, 0, std::uint8_t(unit + 1)};
    settings.netmask = {255, 0, 0, 0};
    settings.gateway = {127, 0, 0, 1};
    settings.ntpServer = {127, 0, 0, 1};
    return settings;
}

// One unit's keys from the state file, without the "unit<k>." prefix.
inline QHash<QString, QString> unitState(const UnitSimProcess &sim, int unit)
{
    QHash<QString, QString> state;
    const QString prefix = QStringLiteral("unit%1.").arg(unit);
    const QHash<QString, QString> all = sim.state();
    for (auto entry = all.begin(); entry != all.end(); ++entry)
        if (entry.key().startsWith(prefix))
            state.insert(entry.key().mid(prefix.size()), entry.value());
    return state;
}

// The setting messages among what the simulator received, in order.
inline QList<Received> settingMessages(const QList<Received> &received)
{
    QList<Received> settings;
    for (const Received &datagram : received)
        if (SETTING_CODES.contains(datagram.hex.section(u' ', 1, 1)))
            settings << datagram;
    return settings;
}

// What the simulator received, once it has ended.
inline QList<Received> receivedUntilStopped(UnitSimProcess &sim)
{
    sim.stop();
    return sim.received();
}
