#pragma once
// Waits for datagrams, signals and the end of the run, and puts each datagram
// through the units, the socket and the output, in that order.

#include "SignalWatch.h"
#include "TrafficLog.h"
#include "UnitSet.h"
#include "UnitSocket.h"

#include <chrono>
#include <optional>
#include <string>

namespace unitsim {

class SimLoop final
{
public:
    // With answerBroadcast, answers go to 255.255.255.255 rather than to the sender.
    SimLoop(UnitSet &units, UnitSocket &socket, SignalWatch &signals, TrafficLog &log, std::string stateFile,
            bool answerBroadcast);

    // Until a signal or the end of the run; an empty duration runs until signalled.
    void run(std::optional<std::chrono::milliseconds> duration);

    // Writes the state file if there is one; a failure is only reported.
    void saveState();

private:
    void handle(const Datagram &datagram);

    UnitSet &m_units;
    UnitSocket &m_socket;
    SignalWatch &m_signals;
    TrafficLog &m_log;
    std::string m_stateFile;
    bool m_answerBroadcast;
};

} // namespace unitsim
