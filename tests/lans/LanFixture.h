#pragma once
// The program's side of the two test LANs of scripts/two-lans: the topology as
// the script exports it, packet counters, and sending with a barrier that
// tells when every answer to what was sent before it has come in.

#include "LanSocket.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace lantest {

inline const std::string BROADCAST = "255.255.255.255";

struct LanUnit {
    QString id;
    std::string address;
    std::string interface; // the program's interface on the unit's LAN
};

// From the environment that scripts/two-lans gives its command.
std::vector<LanUnit> unitsOnTheLans();
std::string lanInterface(char lan); // 'a' or 'b'
QString unitSet();
// A unit's values as its simulator keeps them (each runs one unit: unit1),
// by item ("hostname", "mac", ...); empty when the state file is missing.
QHash<QString, QString> unitState(const QString &unitId);

// Whether the unit's address lies outside the subnet its LAN gives the
// program's interface there.
bool onForeignSubnet(const LanUnit &unit);

// Unit messages (UDP to the units' port) the interface has sent since this
// process first asked. Not its packets: the kernel sends its own on a link
// at any moment (an ARP probe of a neighbour the program sent to a few
// seconds before), which would move a packet counter with nothing of ours.
std::uint64_t unitMessagesSent(const std::string &interface);

// "10.0.2.7:33334 > 10.0.2.1 on lan-b | 7B C8 7D ..."
QString arrivalText(const Arrival &arrival);
QString answerText(const std::string &from, const std::string &to, const std::string &interface,
                   const ByteVector &bytes);
ByteVector discoveryAnswer(const QByteArray &name);

class ProgramSide final
{
public:
    ProgramSide();

    void send(const std::string &interface, const std::string &address, const ByteVector &bytes) const;

    struct Answers {
        QStringList answers; // as arrivalText(), sorted
        QStringList missing; // barrier units that did not answer in time
    };
    // Asks every barrier unit by broadcast on its LAN, and returns every answer
    // that came before all of theirs. A unit handles datagrams in order and its
    // answers come back the same way, so then everything sent before has been
    // answered.
    Answers answersUntilBarrier(const std::vector<LanUnit> &barrierUnits) const;

private:
    LanSocket m_listener;
    LanSocket m_sender;
};

// Runs scripts/two-lans-unit; its exit code.
int unitHelper(const QStringList &arguments);

} // namespace lantest
