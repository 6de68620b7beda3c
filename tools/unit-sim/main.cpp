// unit-sim: stands in for units on loopback addresses, or on the test LANs of
// scripts/two-lans (see --help).

#include "AddressRanges.h"
#include "SignalWatch.h"
#include "SimAddress.h"
#include "SimLoop.h"
#include "SimOptions.h"
#include "StateFile.h"
#include "TrafficLog.h"
#include "UnitSet.h"
#include "UnitSocket.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <exception>
#include <string_view>
#include <vector>

using namespace unitsim;

namespace {

inline constexpr int EXIT_FAILED = 1;

// Builds one unit per name. Names, addresses and MACs are read at the same index, so the other two
// must be at least as long as the names. The sets and the map in the options are keyed by unit
// number, which starts at 1: names[0] belongs to unit 1.
std::vector<SimUnit> makeUnits(const SimOptions &options)
{
    std::vector<SimUnit> units;
    for (std::size_t index = 0; index < options.names.size(); ++index) {
        const std::size_t number = index + 1;
        SimUnit unit
            = makeUnit(number, options.names[index], options.addresses[index], options.silentUnits.contains(number));
        unit.mac = options.macs[index];
        unit.ignoresSettings = options.settingsIgnoringUnits.contains(number);
        unit.movesToNewIp = options.movingUnits.contains(number);
        if (const auto unanswered = options.unansweredItems.find(number); unanswered != options.unansweredItems.end())
            unit.unansweredItems = unanswered->second;
        units.push_back(std::move(unit));
    }
    return units;
}

// Rounds up, so that a tiny positive time does not shrink to zero: 0.0004 s gives 1 ms, 1.5 s
// gives 1500 ms.
std::chrono::milliseconds milliseconds(double seconds)
{
    return std::chrono::ceil<std::chrono::milliseconds>(std::chrono::duration<double>(seconds));
}

// Zero or a negative duration becomes nullopt, not 0 ms; anything above zero gives at least 1 ms.
std::optional<std::chrono::milliseconds> runDuration(const SimOptions &options)
{
    if (options.durationSeconds <= 0)
        return std::nullopt;
    return milliseconds(options.durationSeconds);
}

int simulate(const SimOptions &options)
{
    SignalWatch signals;
    const AddressRanges ranges(options.testLan);
    UnitSet units(makeUnits(options), ranges, {options.broadcastSettings, milliseconds(options.recentSeconds)});
    TrafficLog log(stdout);
    UnitSocket socket(ranges, options.answerBroadcast);
    if (!options.stateFile.empty())
        writeStateFile(options.stateFile, units.units());

    SimLoop loop(units, socket, signals, log, options.stateFile, options.answerBroadcast);
    log.info("units:");
    log.states(units.units());
    const std::string answerTo = options.answerBroadcast ? endpointText(unitsim::LIMITED_BROADCAST, ANSWER_PORT)
                                                         : "port " + std::to_string(ANSWER_PORT);
    log.info("ready: " + std::to_string(units.units().size())
             + " unit(s) listening on 0.0.0.0:" + std::to_string(UNIT_PORT) + ", answering to " + answerTo);
    loop.run(runDuration(options));
    log.info("final state:");
    log.states(units.units());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    SimOptions options;
    // Parsing has its own try block, so that a usage error gets the hint and EXIT_USAGE, while a
    // failure during the run, such as a port in use, ends in EXIT_FAILED below.
    try {
        options = parseOptions(arguments);
    } catch (const UsageError &error) {
        std::fprintf(stderr, "unit-sim: %s\nTry 'unit-sim --help'.\n", error.what());
        return EXIT_USAGE;
    }
    if (options.helpWanted) {
        // The parser's usage line names the program as it was started.
        QCoreApplication application(argc, argv);
        std::fputs(helpText().c_str(), stdout);
        return 0;
    }
    try {
        return simulate(options);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "unit-sim: %s\n", error.what());
        return EXIT_FAILED;
    }
}
