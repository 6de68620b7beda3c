// pellar-ctl: the command line's start. The command line is read before the
// application object exists, so that a bad one sends nothing; then each
// command runs on the core, and a socket failure ends it with its text.
// Whatever the run ends with, output that could not be written ends it
// with EXIT_OUTPUT_FAILURE, or once settings were sent with a status that
// says so: a script must not take a lost result for one.

#include "core/files/FileAccess.h"
#include "core/net/LinkError.h"
#include "core/session/UnitSession.h"
#include "ctl/ApplyCommand.h"
#include "ctl/CommandLine.h"
#include "ctl/CtlKeeping.h"
#include "ctl/DiscoverCommand.h"
#include "ctl/DoctorCommand.h"
#include "ctl/ExitCodes.h"
#include "ctl/Failure.h"
#include "ctl/GetCommand.h"
#include "ctl/InventoryCommand.h"
#include "ctl/SetCommand.h"
#include "ctl/SettingsSent.h"
#include "ctl/StandardOutput.h"
#include "ctl/WatchCommand.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

int runCommand(const ctl::Invocation &invocation)
{
    using ctl::Command;
    switch (invocation.command) {
    case Command::Watch: return ctl::runWatch(invocation);
    case Command::Doctor: return ctl::runDoctor(invocation);
    case Command::Discover:
    case Command::Inventory:
    case Command::Apply:
    case Command::Get:
    case Command::Set: break;
    }
    core::UnitSession session(core::openBoundSource, ctl::CTL_KEEPING);
    ctl::countSettingsSentBy(session);
    switch (invocation.command) {
    case Command::Discover: return ctl::runDiscover(invocation, session);
    case Command::Inventory: return ctl::runInventory(invocation, session);
    case Command::Apply: return ctl::runApply(invocation, session);
    case Command::Get: return ctl::runGet(invocation, session);
    default: return ctl::runSet(invocation, session);
    }
}

int runCommandLine(int argc, char *argv[])
{
    ctl::CommandLineResult commandLine;
    try {
        commandLine = ctl::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const ctl::UsageError &error) {
        ctl::complain(error.what());
        std::fputs("Try 'pellar-ctl --help'.\n", stderr);
        return ctl::EXIT_BAD_ARGUMENTS;
    }
    if (const std::string *reply = std::get_if<std::string>(&commandLine)) {
        // --help and --version end as any other output does: failed when
        // it could not be written.
        ctl::writeStandardOutput(*reply);
        return ctl::EXIT_DONE;
    }

    QCoreApplication app(argc, argv);
    try {
        return runCommand(std::get<ctl::Invocation>(commandLine));
    } catch (const core::LinkError &failure) {
        return ctl::reportSocketFailure(failure);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    ctl::guardStandardInput();
    ctl::guardStandardOutput();
    qInstallMessageHandler(ctl::writeShownMessage);
    const int exitCode = runCommandLine(argc, argv);
    if (const int error = ctl::standardOutputError(); error != 0) {
        ctl::complain("write error: " + core::systemMessage(error)
                      + (ctl::settingsSent() ? " (settings were sent)" : ""));
        return ctl::exitAfterWriteFailure(exitCode, ctl::EXIT_OUTPUT_FAILURE);
    }
    return exitCode;
}
