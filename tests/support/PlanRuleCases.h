#pragma once
// The rules a plan's rows keep beyond each value's own, as cases that every
// face of a plan must hold: `pellar-ctl apply` refuses a plan file that
// breaks one, before anything is sent, and the units window's preview
// refuses the edits that break one. The units are the simulator's: unit k
// (from 1) at 127.0.0.(k+1), MAC 02-00-7F-00-00-(k+1), netmask 255.0.0.0,
// DHCP off.

#include <QList>
#include <QString>

#include <utility>

struct PlanRuleRow {
    int unit = 0;
    // Plan columns and the values the row gives them.
    QList<std::pair<QString, QString>> values;
};

struct PlanRuleCase {
    QString name;
    QList<PlanRuleRow> rows; // in the units' order, as a plan file lists them and the window's edits go
    qsizetype brokenRow = 0; // the row refused
    // Why, "%1" standing for where the earlier row is, as each face says it
    // ("on line 2", "to 02-00-7F-00-00-02").
    QString problem;
    qsizetype earlierRow = -1; // the row that %1 names

    // The problem as a face says it, the earlier row at earlierPlace.
    QString problemWith(const QString &earlierPlace) const
    {
        return earlierRow < 0 ? problem : problem.arg(earlierPlace);
    }
};

inline QList<PlanRuleCase> planRuleCases()
{
    const auto row = [](int unit, QList<std::pair<QString, QString>> values) {
        return PlanRuleRow{unit, std::move(values)};
    };
    return {
        {"a netmask with a gap",
         {row(1, {{"netmask", "255.0.255.0"}})},
         0,
         "netmask 255.0.255.0 is not ones followed by zeros"},
        {"one new ip for two units",
         {row(1, {{"ip", "127.0.0.30"}}), row(2, {{"ip", "127.0.0.30"}})},
         1,
         "ip 127.0.0.30 is given already, %1",
         0},
        {"an ip the network address of the netmask given with it",
         {row(1, {{"ip", "127.0.1.0"}, {"netmask", "255.255.255.0"}})},
         0,
         "ip 127.0.1.0 is the network address of netmask 255.255.255.0"},
        {"an ip the broadcast address of the netmask given with it, DHCP turned on",
         {row(2, {{"dhcp", "on"}, {"ip", "127.0.1.255"}, {"netmask", "255.255.255.0"}})},
         0,
         "ip 127.0.1.255 is the broadcast address of netmask 255.255.255.0"},
    };
}
