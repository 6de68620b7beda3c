#pragma once
// Four simulated units that hold the setting values outputs get wrong: host
// names with a quote and a backslash, with a formula's start and Latin-1's
// no-break space and e acute, of thirteen characters (one more than a person
// may type: only a unit's own answer brings it) and of none; addresses with
// 0 and 255 octets; DHCP on and NTP off beside the defaults; an item that
// never answers. The simulator is given them as setting messages sent to
// each unit's own address, as a unit takes any setting.
//
//   unit 1  127.0.0.2  cam"1     host name a"b\c, gateway 10.0.0.255, NTP server 0.0.0.0
//   unit 2  127.0.0.3  =SUM(A1)  host name =cmd<A0><E9>, netmask 255.255.255.0, DHCP on
//   unit 3  127.0.0.4  UNIT\3    host name abcdefghijklm; moves to a new IP it is given
//   unit 4  127.0.0.5  @four     no host name, NTP off; its NTP server never answers

#include "TestBytes.h"
#include "UdpPeer.h"
#include "UnitSimProcess.h"

#include <QStringList>
#include <QTest>

#include <array>

inline const QStringList HOSTILE_UNITS_ARGUMENTS{
    "--units", "4", "--names", "cam\"1,=SUM(A1),UNIT\\3,@four", "--unanswered", "4:ntp-server", "--moving", "3"};

struct HostileSetting {
    const char *address;
    const char *message;    // as hex
    const char *stateKey;   // what the simulator's state file then says
    const char *stateValue; // in its escapes
};

inline constexpr std::array<HostileSetting, 9> HOSTILE_SETTINGS{{
    {"127.0.0.2", "7B 03 7D 61 22 62 5C 63 00", "unit1.hostname", "a\\x22b\\x5Cc"},
    {"127.0.0.2", "7B 0A 7D 0A 00 00 FF", "unit1.gateway", "10.0.0.255"},
    {"127.0.0.2", "7B 0E 7D 00 00 00 00", "unit1.ntp_server", "0.0.0.0"},
    {"127.0.0.3", "7B 03 7D 3D 63 6D 64 A0 E9 00", "unit2.hostname", "=cmd\\xA0\\xE9"},
    {"127.0.0.3", "7B 0B 7D FF FF FF 00", "unit2.netmask", "255.255.255.0"},
    {"127.0.0.3", "7B 01 7D 01", "unit2.dhcp", "on"},
    {"127.0.0.4", "7B 03 7D 61 62 63 64 65 66 67 68 69 6A 6B 6C 6D 00", "unit3.hostname", "abcdefghijklm"},
    {"127.0.0.5", "7B 03 7D 00", "unit4.hostname", ""},
    {"127.0.0.5", "7B 02 7D 00", "unit4.ntp", "off"},
}};

// Starts the simulator (with extra arguments after the fixture's) and waits
// until every unit holds its values: each differs from the unit's start.
inline bool startHostileUnits(UnitSimProcess &sim, const QStringList &extra = {})
{
    if (!sim.startWithStateFile(HOSTILE_UNITS_ARGUMENTS + extra))
        return false;
    const UdpPeer sender("127.0.0.1");
    for (const HostileSetting &setting : HOSTILE_SETTINGS)
        sender.sendTo(setting.address, 33334, hexBytes(setting.message));
    return QTest::qWaitFor([&sim] {
        const QHash<QString, QString> state = sim.state();
        for (const HostileSetting &setting : HOSTILE_SETTINGS)
            if (state.value(QString::fromLatin1(setting.stateKey)) != QString::fromLatin1(setting.stateValue))
                return false;
        return true;
    });
}
