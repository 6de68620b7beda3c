#include "ctl/Failure.h"

#include "core/message/UnitMessage.h"
#include "ctl/ExitCodes.h"
#include "ctl/PortHolders.h"

#include <QString>

#include <cstdio>
#include <cstring>

namespace ctl {

void complain(const std::string &line)
{
    std::fprintf(stderr, "pellar-ctl: %s\n", line.c_str());
}

std::string failureText(const core::LinkError &failure)
{
    // The texts carry the boxes' line break; a terminal line reads better
    // without it.
    return QString::fromUtf8(failure.what()).simplified().toStdString();
}

int reportSocketFailure(const core::LinkError &failure)
{
    complain(failureText(failure));
    if (std::strcmp(failure.typeName(), "ECouldNotBindSocket") == 0) {
        const std::string holders = holdersText(udpPortHolders(core::LISTEN_PORT));
        const std::string port = std::to_string(core::LISTEN_PORT);
        complain("port " + port + " is in use" + (holders.empty() ? "" : " by " + holders)
                 + "; close pellar-udp (or the other pellar-ctl) and try again");
    }
    return EXIT_SOCKET_FAILURE;
}

} // namespace ctl
