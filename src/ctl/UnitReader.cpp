/*
 * Reads one unit through the session: a lambda is connected to a session signal, the request is
 * sent, and an EventWait runs until the lambda has what it needs or the time is up. Callers learn
 * the interface from hearingInterface and hand it to read. Running out of time raises nothing: it
 * shows as interface 0 or as empty slots in the reading.
 */
#include "ctl/UnitReader.h"

#include "ctl/EventWait.h"

#include <QScopeGuard>

#include <algorithm>

namespace ctl {
namespace {

// The enumerator's number is the index into answers, so each item's number must stay below the
// size of that array.
std::size_t slotOf(core::SettingItem item)
{
    return static_cast<std::size_t>(item);
}

} // namespace

const std::optional<core::ItemAnswer> &Reading::answer(core::SettingItem item) const
{
    return answers[slotOf(item)];
}

std::size_t Reading::answeredCount() const
{
    return std::size_t(
        std::count_if(answers.begin(), answers.end(), [](const auto &answer) { return answer.has_value(); }));
}

std::vector<core::SettingItem> Reading::unanswered(std::span<const core::SettingItem> items) const
{
    std::vector<core::SettingItem> missing;
    for (const core::SettingItem item : items)
        if (!answer(item))
            missing.push_back(item);
    return missing;
}

// An item without an answer keeps its default here, so check unanswered() before sending these
// settings to a unit.
core::UnitSettings Reading::settings() const
{
    core::UnitSettings settings;
    for (const auto &answer : answers)
        if (answer)
            settings.apply(*answer);
    return settings;
}

UnitReader::UnitReader(core::UnitSession &session)
    : m_session(session)
{
    m_session.openDeliveries();
}

unsigned UnitReader::hearingInterface(core::Ipv4Address address)
{
    m_session.setSettingsOpen(false);
    EventWait wait;
    std::optional<unsigned> heardOn;
    // A unit heard on two interfaces is sent to by the first.
    const auto connection = QObject::connect(&m_session, &core::UnitSession::unitListed, [&](std::size_t row) {
        const core::ListedUnit &unit = m_session.unitList().at(row);
        if (unit.address == address && !heardOn) {
            heardOn = unit.interfaceIndex;
            wait.finish();
        }
    });
    // The lambda refers to locals of this call, so the connection has to end on every way out, a
    // raise from discoverUnits included.
    const auto disconnect = qScopeGuard([&] { QObject::disconnect(connection); });
    m_session.discoverUnits();
    wait.run(HEARING_WAIT);
    return heardOn.value_or(0);
}

Reading UnitReader::read(core::Ipv4Address address, unsigned viaInterface, std::chrono::milliseconds timeout)
{
    Reading reading;
    reading.address = address;
    EventWait wait;
    m_session.setSettingsOpen(true);
    const auto connection = QObject::connect(&m_session, &core::UnitSession::answerReceived,
                                             [&](const core::ItemAnswer &answer, core::Ipv4Address sender) {
                                                 if (sender != address)
                                                     return;
                                                 // A repeated answer replaces the earlier one and
                                                 // fills no new slot: seven items and one repeat
                                                 // count as 7, and the wait goes on.
                                                 reading.answers[slotOf(answer.item)] = answer;
                                                 if (reading.answeredCount() == reading.answers.size())
                                                     wait.finish();
                                             });
    // Made before the queries go out, so that a query that raises also ends the connection and
    // closes the settings again.
    const auto close = qScopeGuard([&] {
        QObject::disconnect(connection);
        m_session.setSettingsOpen(false);
    });
    m_session.queryUnit(address.text(), viaInterface);
    wait.run(timeout);
    return reading;
}

} // namespace ctl
