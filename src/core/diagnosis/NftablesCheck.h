#pragma once
// The kernel's packet filter rules themselves (nftables, and iptables-nft's
// rules, which live there too), where this user may read them, as root can:
// whether an input chain drops a unit's answer, by its policy or by a rule,
// before anything accepts it. The answer counts as a new connection (it
// answers a broadcast, or comes to another port than the query left from),
// so a rule for established traffic does not let it in.

#include "core/diagnosis/Finding.h"
#include "core/diagnosis/SystemPrograms.h"

#include <QByteArray>

#include <cstdint>
#include <string>
#include <vector>

namespace core {

struct NftRuleset {
    // Unknown: nft did not end by itself (too slow, too much, a signal).
    enum class State { Read, NotInstalled, NotPermitted, Unknown };
    State state = State::NotInstalled;
    QByteArray json; // `nft -j list ruleset`
    std::string why; // when Unknown
};

NftRuleset readNftRuleset(const SystemPrograms &programs = SystemPrograms());

CheckReport checkNftables(const NftRuleset &ruleset, const std::vector<std::string> &interfaces, std::uint16_t port);

} // namespace core
