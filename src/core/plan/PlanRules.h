#pragma once
// The rules a plan's rows keep beyond each value's own (SettingValues.h):
// a netmask a unit can hold, an ip that is a host's address in the netmask
// the row gives, and no MAC or ip given by two rows. A plan file's rows are
// held to them as the file is read, the units window's edits when they are
// planned: the same rules, whichever face a plan comes through.
//
// The texts are UTF-8, unescaped, without the place of the row they are
// about: whoever reports them says where that row is.

#include "core/message/Ipv4.h"
#include "core/message/UnitMessage.h"
#include "core/plan/PlanReading.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace core {

// "netmask 255.0.255.0 is not ones followed by zeros".
std::optional<std::string> netmaskProblem(const Octets &netmask);

// "ip 10.0.0.0 is the network address of netmask 255.255.255.0", and the
// same for the broadcast address.
std::optional<std::string> hostAddressProblem(const Octets &ip, const Octets &netmask);

// What a row's values break together: its netmask, then its ip against that
// netmask when the row gives both. A row that gives one of them alone is
// checked when it is planned, against the other as the unit holds it.
std::vector<std::string> rowValueProblems(const PlanRow &row);

// The MACs and ips the rows gave so far, each kept with the first row that
// gave it. A text about a later row says where that first row is: "on line
// 2" in a plan file, "to 02-00-00-00-00-01" among the units window's edits,
// which have no lines.
class PlanRowsGiven
{
public:
    // What this row gives that an earlier row gave already, the MAC first;
    // the row is noted for the rows after it. macRead: whether the row's
    // MAC was read at all (a row without one shares none).
    std::vector<std::string> problems(const PlanRow &row, bool macRead = true);

private:
    struct First {
        int line = 0;
        MacAddress mac{};
    };
    std::map<MacAddress, First> m_macs;
    std::map<Octets, First> m_ips;
};

} // namespace core
