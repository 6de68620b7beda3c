/*
 * Reads many units in at most two rounds: the first asks each unit for every queried item, the
 * second only for what is still missing. start() fills the per-unit tables, takes the session and
 * opens the first round; then the send timer drives sendDue(), the session's signal drives
 * takeAnswer(), and endRound() chooses between the second round and finish(). m_units, m_sendVia
 * and m_lastSent share one index per unit, which m_unitByKey and the schedule hold too, so units
 * must not be added or moved while a reading runs.
 */
#include "core/fleet/FleetReader.h"

#include "core/net/InterfaceSubnets.h"
#include "core/net/LinkError.h"

#include <map>

namespace core {

FleetReader::FleetReader(UnitSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    m_sendTimer.setTimerType(Qt::PreciseTimer);
    m_sendTimer.setInterval(SEND_TICK);
    connect(&m_sendTimer, &QTimer::timeout, this, &FleetReader::sendDue);
    m_answerWait.setSingleShot(true);
    m_answerWait.setTimerType(Qt::PreciseTimer);
    connect(&m_answerWait, &QTimer::timeout, this, &FleetReader::endRound);
}

FleetReader::~FleetReader()
{
    // Gives the session back as finish() does, but without emitting finished().
    if (m_running) {
        disconnect(m_answers);
        m_session.setSettingsOpen(false);
        m_session.setOpenSettingsLogged(false);
        releaseConversation();
    }
}

bool FleetReader::start()
{
    if (m_running)
        return true;
    const UnitList &list = m_session.unitList();
    const InterfaceSubnets subnets;
    std::vector<FleetUnit> units;
    units.reserve(list.size());
    for (std::size_t row = 0; row < list.size(); ++row) {
        const ListedUnit &listed = list.at(row);
        FleetUnit unit;
        unit.address = listed.address;
        unit.interfaceIndex = listed.interfaceIndex;
        unit.name = listed.name;
        unit.discoveryAnswers = listed.answerCount;
        unit.foreignSubnet = !subnets.holds(listed.interfaceIndex, listed.address);
        units.push_back(std::move(unit));
    }
    return start(std::move(units));
}

bool FleetReader::start(std::vector<FleetUnit> units)
{
    if (m_running)
        return true;
    // A conversation already held under m_holder's name is no obstacle: the reading then runs
    // inside it.
    if (m_session.conversationHeld() && m_session.conversationHolder() != m_holder)
        return false;
    std::map<unsigned, unsigned> viaByInterface; // looking an interface up reads them all: once each
    m_units = std::move(units);
    m_sendVia.clear();
    m_unitByKey.clear();
    m_retries = 0;
    m_retryRound = false;
    m_lastAnswer.reset();
    for (std::size_t index = 0; index < m_units.size(); ++index) {
        FleetUnit &unit = m_units[index];
        unit.answers = {};
        unit.sendFailure.clear();
        m_unitByKey.insert(keyOf(unit.address, unit.interfaceIndex), index);
        // The second member is true only for the first unit on an interface; later ones reuse the
        // number stored then.
        const auto via = viaByInterface.try_emplace(unit.interfaceIndex, 0);
        if (via.second)
            via.first->second = UnitSession::sendingInterface(unit.interfaceIndex);
        m_sendVia.push_back(via.first->second);
    }
    // Must be noted before the hold below, as afterwards the conversation counts as held either
    // way and releaseConversation() could not tell whose it was.
    m_tookConversation = !m_session.conversationHeld();
    m_session.tryHoldConversation(m_holder);
    m_running = true;
    m_session.setSettingsOpen(true);
    m_session.setOpenSettingsLogged(m_answersLogged);
    m_answers = connect(&m_session, &UnitSession::answerReceived, this, &FleetReader::takeAnswer);
    const std::vector<SettingItem> everyItem(QUERIED_ITEMS.begin(), QUERIED_ITEMS.end());
    // Everything above must be set by now: with no units this call runs straight through to
    // finish(), and finished() is emitted before start() returns.
    startRound(std::vector<std::vector<SettingItem>>(m_units.size(), everyItem));
    return true;
}

void FleetReader::startRound(const std::vector<std::vector<SettingItem>> &itemsPerUnit)
{
    // With four units, the first queries are due at 0, 1/4, 2/4 and 3/4 of a pause, and each
    // unit's next one a whole pause later.
    m_schedule = scheduleQueries(itemsPerUnit, UnitSession::QUERY_PAUSE);
    m_nextQuery = 0;
    m_lastSent.assign(itemsPerUnit.size(), std::nullopt);
    m_outstanding = m_schedule.size();
    m_roundStart = std::chrono::steady_clock::now();
    sendDue();
    if (m_nextQuery < m_schedule.size())
        m_sendTimer.start();
}

void FleetReader::sendDue()
{
    const auto now = std::chrono::steady_clock::now();
    const auto elapsed = now - m_roundStart;
    while (m_nextQuery < m_schedule.size() && m_schedule[m_nextQuery].due <= elapsed) {
        const ScheduledQuery &next = m_schedule[m_nextQuery];
        // A tick that came late finds several of a unit's queries due: they
        // wait for their pause all the same (and those after them, so that
        // the order holds), as a unit may not take two at once.
        if (m_lastSent[next.unit] && now - *m_lastSent[next.unit] < UnitSession::QUERY_PAUSE)
            break;
        // Counted as sent before the attempt, so a failing send is not repeated in this round. Its
        // item stays outstanding, and the second round asks for it again.
        const ScheduledQuery &query = m_schedule[m_nextQuery++];
        m_lastSent[query.unit] = now;
        FleetUnit &unit = m_units[query.unit];
        try {
            m_session.sendQuery(unit.address, query.item, m_sendVia[query.unit]);
        } catch (const LinkError &failure) {
            // One unit's way out failing leaves the others to be read; its
            // items stay without answer and say why.
            if (unit.sendFailure.empty())
                unit.sendFailure = failure.what();
        }
    }
    if (m_nextQuery < m_schedule.size())
        return;
    m_sendTimer.stop();
    if (!m_answerWait.isActive())
        m_answerWait.start(ANSWER_WAIT);
    endRoundIfDone();
}

void FleetReader::takeAnswer(const ItemAnswer &answer, Ipv4Address sender, unsigned arrivalInterface)
{
    const auto found = m_unitByKey.constFind(keyOf(sender, arrivalInterface));
    if (found == m_unitByKey.constEnd())
        return;
    std::optional<ItemAnswer> &slot = m_units[*found].answers[slotOf(answer.item)];
    // Only the first answer to an item counts, so m_outstanding drops once per item even if an
    // answer comes twice or two units share the address.
    if (slot)
        return;
    slot = answer;
    m_lastAnswer = std::chrono::steady_clock::now();
    if (m_outstanding > 0)
        --m_outstanding;
    // Emitted before the round can end, so the last answer is announced ahead of finished().
    Q_EMIT answerTaken(*found);
    endRoundIfDone();
}

void FleetReader::endRoundIfDone()
{
    // Late answers from the first round can bring the count to zero while queries of the second
    // are still unsent; the round ends only once those have gone out too.
    if (m_running && m_outstanding == 0 && m_nextQuery == m_schedule.size())
        endRound();
}

void FleetReader::endRound()
{
    // A wait left running would cut a later round short, since sendDue() does not restart an
    // active one.
    m_sendTimer.stop();
    m_answerWait.stop();
    if (!m_running)
        return;
    std::vector<std::vector<SettingItem>> missing;
    std::size_t missingCount = 0;
    for (const FleetUnit &unit : m_units) {
        // A unit with nothing missing still adds an empty list, which keeps the lists aligned with
        // m_units. If only the second of two units lacks two items, the lists hold 0 and 2 entries
        // and m_retries becomes 2.
        missing.push_back(unit.unanswered());
        missingCount += missing.back().size();
    }
    if (m_retryRound || missingCount == 0) {
        finish();
        return;
    }
    m_retryRound = true;
    m_retries = missingCount;
    startRound(missing);
}

void FleetReader::cancel()
{
    m_sendTimer.stop();
    m_answerWait.stop();
    if (m_running)
        finish();
}

void FleetReader::releaseConversation()
{
    if (m_tookConversation)
        m_session.releaseConversation(m_holder);
    m_tookConversation = false;
}

void FleetReader::finish()
{
    // The state is cleared and the session given back before the signal, so a slot on finished()
    // can start the next reading at once.
    m_running = false;
    disconnect(m_answers);
    m_session.setSettingsOpen(false);
    m_session.setOpenSettingsLogged(false);
    releaseConversation();
    Q_EMIT finished();
}

} // namespace core
