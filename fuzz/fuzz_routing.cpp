// The core's routing of received datagrams and its reading of answers, with
// no socket and no window: each input (a sender and a datagram, as
// FuzzInput.h lays it out) goes to one session twice, first with the settings
// closed (unit list and event log), then open (answers). After each pass
// the session must hold exactly what that datagram may add; every answer must
// say what its bytes say, change only its own item, and survive being sent
// back as a setting.

#include "FuzzInput.h"
#include "NeverReadySource.h"
#include "SettingsInvariants.h"
#include "WireOracle.h"

#include "core/session/UnitSession.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

// The lists are emptied this often, so that memory stays bounded however
// long the run.
constexpr int INPUTS_PER_ROUND = 1024;
// Byte 2 of a datagram is never examined on the way in, so it is free to
// choose the interface the datagram arrived on: 0 (not known, as the
// listener reports it) or one of two networks. One address heard on two
// interfaces is then listed once for each.
constexpr std::size_t INTERFACE_BYTE = 2;
constexpr unsigned INTERFACE_CHOICES = 3;

struct Routing {
    core::UnitSession session{fuzzinput::openNeverReadySource};
    // What answerReceived gave during the current pass.
    std::vector<core::ItemAnswer> answers;
    // Address and interface of every unit listed this round.
    std::unordered_set<std::uint64_t> listed;
    // Every answer so far, taken in turn.
    core::UnitSettings settings;
    int inputsThisRound = 0;
};

// Made once and never destroyed: libFuzzer ends the process with exit().
Routing *routing = nullptr;

[[noreturn]] void fail(const char *pass, const std::string &what)
{
    std::fprintf(stderr, "fuzz_routing: %s: %s\n", pass, what.c_str());
    std::abort();
}

void check(const char *pass, const fuzzcheck::Problem &problem)
{
    if (problem)
        fail(pass, *problem);
}

std::uint64_t unitKey(core::Ipv4Address address, unsigned interfaceIndex)
{
    return std::uint64_t{address.number()} << 32 | interfaceIndex;
}

std::string rows(std::size_t before, std::size_t after)
{
    return "from " + std::to_string(before) + " to " + std::to_string(after) + " rows";
}

fuzzcheck::Problem listedUnitProblem(const core::ListedUnit &unit, const core::ReceivedDatagram &datagram)
{
    if (unit.address != datagram.senderAddress || unit.sourcePort != datagram.senderPort
        || unit.localPort != datagram.localPort || unit.interfaceIndex != datagram.arrivalInterface)
        return "listed " + unit.address.text() + ":" + std::to_string(unit.sourcePort) + " for a datagram from "
               + datagram.senderAddress.text() + ":" + std::to_string(datagram.senderPort);
    return std::nullopt;
}

fuzzcheck::Problem logRowProblem(const core::LogEntry &row, const core::ReceivedDatagram &datagram, bool discovery)
{
    if (row.sender != datagram.senderAddress || row.senderPort != datagram.senderPort)
        return "logged " + row.sender.text() + ":" + std::to_string(row.senderPort) + " for a datagram from "
               + datagram.senderAddress.text() + ":" + std::to_string(datagram.senderPort);
    const std::string_view message = row.message;
    if (message.size() > core::UNIT_NAME_LIMIT || message.find('\0') != std::string_view::npos)
        return "logged a message of " + std::to_string(message.size()) + " bytes, or with a 0 byte";
    const core::Text8 expected = discovery ? core::ReceiveBuffer(datagram.bytes).unitName() : core::Text8();
    if (message != expected)
        return "logged \"" + std::string(message) + "\" where the unit name is \"" + expected + "\"";
    if (discovery && message != fuzzcheck::nameAt(datagram.bytes, core::UNIT_NAME_LIMIT))
        return "the unit name \"" + std::string(message) + "\" is not what the payload says";
    return std::nullopt;
}

void closedPass(const core::ReceivedDatagram &datagram)
{
    core::UnitSession &session = routing->session;
    const core::UnitList &units = session.unitList();
    const core::EventLog &log = session.eventLog();
    session.setSettingsOpen(false);
    const std::size_t unitRows = units.size();
    const std::size_t logRows = log.size();
    routing->answers.clear();
    session.handleDatagram(datagram);

    if (!routing->answers.empty())
        fail("closed", "an answer went to settings that are closed");
    const bool accepted = fuzzcheck::byteAt(datagram.bytes, 0) == core::OPEN_BRACE;
    if (log.size() != logRows + accepted)
        fail("closed", "the log went " + rows(logRows, log.size()));
    const bool discovery = accepted && fuzzcheck::byteAt(datagram.bytes, 1) == core::MSG_DISCOVER;
    const std::uint64_t key = unitKey(datagram.senderAddress, datagram.arrivalInterface);
    const bool unheard = discovery && !routing->listed.contains(key);
    if (units.size() != unitRows + unheard)
        fail("closed", "the unit list went " + rows(unitRows, units.size()));
    if (unheard) {
        routing->listed.insert(key);
        check("closed", listedUnitProblem(units.at(unitRows), datagram));
    }
    if (accepted)
        check("closed", logRowProblem(log.at(logRows), datagram, discovery));
}

void openPass(const core::ReceivedDatagram &datagram)
{
    core::UnitSession &session = routing->session;
    const core::UnitList &units = session.unitList();
    const core::EventLog &log = session.eventLog();
    session.setSettingsOpen(true);
    const std::size_t unitRows = units.size();
    const std::size_t logRows = log.size();
    routing->answers.clear();
    session.handleDatagram(datagram);

    if (units.size() != unitRows || log.size() != logRows)
        fail("open", "the unit list went " + rows(unitRows, units.size()) + ", the log " + rows(logRows, log.size()));
    const bool accepted = fuzzcheck::byteAt(datagram.bytes, 0) == core::OPEN_BRACE;
    const auto decoded = accepted ? core::decodeAnswer(core::ReceiveBuffer(datagram.bytes)) : std::nullopt;
    if (routing->answers.size() != (decoded ? 1u : 0u))
        fail("open", std::to_string(routing->answers.size()) + " answers for a datagram that carries "
                         + (decoded ? "one" : "none"));
    // Every item can be asked for, so a datagram with an item's code is
    // always an answer.
    const std::uint8_t code = fuzzcheck::byteAt(datagram.bytes, 1);
    bool itemCode = false;
    for (const core::SettingItem item : core::QUERIED_ITEMS)
        itemCode = itemCode || core::messageCode(item) == code;
    if (accepted && itemCode != decoded.has_value())
        fail("open", "code " + std::to_string(code)
                         + (itemCode ? " is an item's but gave no answer" : " is no item's but gave an answer"));
    if (!decoded)
        return;

    const core::ItemAnswer &answer = routing->answers.front();
    if (answer.item != decoded->item || answer.value != decoded->value)
        fail("open", "the answer received is not the one decoded");
    check("open", fuzzcheck::answerProblem(answer, datagram.bytes));
    const core::UnitSettings before = routing->settings;
    routing->settings.apply(answer);
    check("apply", fuzzcheck::applyProblem(before, routing->settings, answer));
    check("round trip", fuzzcheck::roundTripProblem(routing->settings));
}

void endRound()
{
    core::UnitSession &session = routing->session;
    const core::UnitList &units = session.unitList();
    std::unordered_set<std::uint64_t> seen;
    for (std::size_t row = 0; row < units.size(); ++row) {
        const core::ListedUnit &unit = units.at(row);
        const std::uint64_t key = unitKey(unit.address, unit.interfaceIndex);
        if (!seen.insert(key).second)
            fail("round",
                 unit.address.text() + " on interface " + std::to_string(unit.interfaceIndex) + " is listed twice");
        if (!routing->listed.contains(key))
            fail("round", unit.address.text() + " is listed but never answered a discovery");
    }
    if (seen.size() != routing->listed.size())
        fail("round", "units that answered a discovery are missing from the list");

    session.clearUnitList();
    session.clearEventLog();
    if (!units.empty() || !session.eventLog().empty())
        fail("round", "the log or the unit list was not emptied");
    routing->listed.clear();
    routing->inputsThisRound = 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    routing = new Routing;
    QObject::connect(&routing->session, &core::UnitSession::answerReceived,
                     [](const core::ItemAnswer &answer) { routing->answers.push_back(answer); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    core::ReceivedDatagram datagram = fuzzinput::datagramFrom(data, size);
    datagram.arrivalInterface = fuzzcheck::byteAt(datagram.bytes, INTERFACE_BYTE) % INTERFACE_CHOICES;
    closedPass(datagram);
    openPass(datagram);
    if (++routing->inputsThisRound == INPUTS_PER_ROUND)
        endRound();
    return 0;
}
