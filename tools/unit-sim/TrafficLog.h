#pragma once
// The simulator's output: one line per datagram in or out, in columns. A
// reader of the pipe sees the lines as they happen: they are written out each
// time the simulator has taken what was waiting, 64 datagrams at most (a
// write per line held it back so far that ten thousand units read at once
// overflowed its socket with their queries).
//
// 10:15:02.114  RECV  127.0.0.1:51234   -> 255.255.255.255 > all  DISCOVER           | 7B C8 7D
// 10:15:02.114  SEND  127.0.0.1:33333   <- UNIT-1 127.0.0.2       DISCOVER "UNIT-1"  | 7B C8 7D 55 ...
//                     = what came of the datagram

#include "Datagram.h"
#include "SimUnit.h"
#include "UnitSet.h"

#include <cstdio>
#include <span>
#include <string_view>
#include <vector>

namespace unitsim {

class TrafficLog final
{
public:
    explicit TrafficLog(std::FILE *out);

    void info(std::string_view text);
    void received(const Datagram &datagram, const Outcome &outcome, const UnitSet &units);
    void sent(const SimUnit &unit, const Octets &to, std::uint16_t port, std::span<const std::uint8_t> bytes);
    void note(std::string_view text);
    void states(const std::vector<SimUnit> &units);
    // Lines about datagrams wait for this; info() and states() write at once.
    void flush();

private:
    void line(const std::string &text);

    std::FILE *m_out;
};

} // namespace unitsim
