#pragma once
// Many units read and a plan that moves them, made up in memory: planning
// and the preview of a plan are measured without a network, at sizes no
// simulator reads in a benchmark's time.

#include "core/fleet/FleetUnit.h"
#include "core/plan/PlanReading.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

// Unit k (from 0) at 10.0.0.1 + k on interface 1, netmask 255.0.0.0, every
// item answered; its MAC counts k as well.
inline core::Octets planAddress(std::size_t k)
{
    const std::uint32_t number = (10u << 24) + 1u + std::uint32_t(k);
    return {std::uint8_t(number >> 24), std::uint8_t(number >> 16), std::uint8_t(number >> 8), std::uint8_t(number)};
}

inline core::MacAddress planMac(std::size_t k)
{
    return {0x02, 0x00, std::uint8_t(k >> 24), std::uint8_t(k >> 16), std::uint8_t(k >> 8), std::uint8_t(k)};
}

inline core::FleetUnit planUnit(std::size_t k)
{
    core::FleetUnit unit;
    unit.address = core::Ipv4Address(planAddress(k));
    unit.interfaceIndex = 1;
    unit.name = "UNIT";
    const auto answer = [&unit](core::ItemAnswer value) { unit.answers[core::slotOf(value.item)] = value; };
    answer({core::SettingItem::Dhcp, false, 0});
    answer({core::SettingItem::Ntp, false, 0});
    answer({core::SettingItem::HostName, core::Text8("unit")});
    answer({core::SettingItem::Gateway, core::Octets{10, 255, 255, 254}});
    answer({core::SettingItem::Netmask, core::Octets{255, 0, 0, 0}});
    answer({core::SettingItem::Ip, planAddress(k)});
    answer({core::SettingItem::Mac, planMac(k)});
    answer({core::SettingItem::NtpServer, core::Octets{10, 255, 255, 254}});
    return unit;
}

inline std::vector<core::FleetUnit> planUnits(std::size_t count)
{
    std::vector<core::FleetUnit> units;
    units.reserve(count);
    for (std::size_t k = 0; k < count; ++k)
        units.push_back(planUnit(k));
    return units;
}

// A chain of moves, in the plan's order the reverse of the sending order:
// unit k takes unit k+1's address, the last unit a free one, so that each
// unit waits for the one after it.
inline std::vector<core::PlanRow> chainOfMoves(std::size_t units)
{
    std::vector<core::PlanRow> rows(units);
    for (std::size_t k = 0; k < units; ++k) {
        rows[k].line = int(k) + 2;
        rows[k].mac = planMac(k);
        rows[k].ip = planAddress(k + 1 == units ? units : k + 1);
    }
    return rows;
}

// The same chain, its end at the address of a unit the plan leaves where it
// is (unit `moves`, read but in no row): every move is refused, the last
// first, each then taking the move the one before it waited for.
inline std::vector<core::PlanRow> cascadeOfRefusals(std::size_t moves)
{
    std::vector<core::PlanRow> rows(moves);
    for (std::size_t k = 0; k < moves; ++k) {
        rows[k].line = int(k) + 2;
        rows[k].mac = planMac(k);
        rows[k].ip = planAddress(k + 1);
    }
    return rows;
}

} // namespace bench
