/*
 * Writes failures and Qt messages to standard error, escaping the texts of both for the terminal.
 * complain() prints its line as given, so its callers escape what came from outside.
 */
#include "ctl/Failure.h"

#include "core/message/UnitMessage.h"
#include "core/text/TerminalText.h"
#include "ctl/ExitCodes.h"
#include "ctl/PortHolders.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ctl {

void complain(const std::string &line)
{
    std::fprintf(stderr, "pellar-ctl: %s\n", line.c_str());
}

void writeShownMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    std::fprintf(stderr, "%s\n", core::terminalUtf8(message.toStdString()).c_str());
    if (type == QtFatalMsg)
        std::abort();
}

std::string failureText(const core::LinkError &failure)
{
    // The texts carry the boxes' line break; a terminal line reads better
    // without it. They may name what came from outside.
    return core::terminalUtf8(QString::fromUtf8(failure.what()).simplified().toStdString());
}

int reportSocketFailure(const core::LinkError &failure)
{
    complain(failureText(failure));
    // Only a failed bind gets the second line, recognised by the error's type name. Without known
    // holders it reads "port 33333 is in use; close ...", leaving out the "by" part.
    if (std::strcmp(failure.typeName(), "ECouldNotBindSocket") == 0) {
        const std::string holders = holdersText(udpPortHolders(core::LISTEN_PORT));
        const std::string port = std::to_string(core::LISTEN_PORT);
        complain("port " + port + " is in use" + (holders.empty() ? "" : " by " + holders)
                 + "; close pellar-udp (or the other pellar-ctl) and try again");
    }
    return EXIT_SOCKET_FAILURE;
}

} // namespace ctl
