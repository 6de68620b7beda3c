#pragma once
// Reads every unit that answered a discovery at once: the eight queries to
// each (address, interface), QUERY_PAUSE apart through that interface, all
// units in parallel, spread within each pause (see QuerySchedule). Answers
// are taken by sender address and arrival interface. An item still without
// answer after the wait is asked once more. Driven by the event loop alone:
// start() returns at once, and finished() follows.

#include "core/fleet/FleetUnit.h"
#include "core/fleet/QuerySchedule.h"
#include "core/session/UnitSession.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

namespace core {

class FleetReader final : public QObject
{
    Q_OBJECT

public:
    // How long answers are awaited after a round's last query, unless every
    // item has answered before.
    static constexpr std::chrono::milliseconds ANSWER_WAIT{300};
    // How often the due queries are sent: a slot of QUERY_PAUSE is cut into
    // this many pieces or more.
    static constexpr std::chrono::milliseconds SEND_TICK{1};

    explicit FleetReader(UnitSession &session, QObject *parent = nullptr);
    ~FleetReader() override;
    Q_DISABLE_COPY_MOVE(FleetReader)

    // Reads every unit of the session's list as it stands now. While it
    // runs, it holds the session's conversation and the session's settings
    // are open: answers come here, and nothing is listed, nor logged unless
    // setAnswersLogged asked for it. With no unit listed, finished() follows
    // at once. A start while a reading runs is ignored and returns true.
    // While someone else holds the conversation it returns false: nothing is
    // sent, and no finished() follows.
    bool start();
    // Reads these units alone, each at its address through its interface,
    // whether or not the list holds them: a unit read again before its
    // settings, or at the address it was given. What they answered before
    // is forgotten. Returns as start() does.
    bool start(std::vector<FleetUnit> units);
    // Whom the reading holds the conversation for: by default itself; a run
    // of several readings and writings holds it for its whole length, and
    // its readings read under its name.
    void holdConversationFor(const QObject *holder) { m_holder = holder; }
    bool isRunning() const { return m_running; }
    // From the next start on: whether the session logs what arrives while
    // this reads (a window shows it; pellar-ctl keeps no log).
    void setAnswersLogged(bool logged) { m_answersLogged = logged; }
    // Ends a running reading now, as if its last wait had passed: what has
    // answered stays, and finished() follows.
    void cancel();

    // In the order of the session's list.
    const std::vector<FleetUnit> &units() const { return m_units; }
    // Queries sent a second time because their first had no answer.
    std::size_t retries() const { return m_retries; }
    // When the last answer taken came; empty while none has.
    std::optional<std::chrono::steady_clock::time_point> lastAnswerTime() const { return m_lastAnswer; }

Q_SIGNALS:
    // The first answer to one of units()[unit]'s items has been taken.
    void answerTaken(std::size_t unit);
    void finished();

private:
    void startRound(const std::vector<std::vector<SettingItem>> &itemsPerUnit);
    void sendDue();
    void takeAnswer(const ItemAnswer &answer, Ipv4Address sender, unsigned arrivalInterface);
    void endRoundIfDone();
    void endRound();
    void releaseConversation();
    void finish();

    static quint64 keyOf(Ipv4Address address, unsigned interfaceIndex)
    {
        return quint64{address.number()} << 32 | interfaceIndex;
    }

    UnitSession &m_session;
    std::vector<FleetUnit> m_units;
    std::vector<unsigned> m_sendVia; // per unit
    QHash<quint64, std::size_t> m_unitByKey;
    std::vector<ScheduledQuery> m_schedule;
    std::size_t m_nextQuery = 0;
    std::vector<std::optional<std::chrono::steady_clock::time_point>> m_lastSent; // per unit, in this round
    std::size_t m_outstanding = 0; // asked in this round, not answered yet
    std::chrono::steady_clock::time_point m_roundStart;
    bool m_retryRound = false;
    std::size_t m_retries = 0;
    std::optional<std::chrono::steady_clock::time_point> m_lastAnswer;
    bool m_running = false;
    const QObject *m_holder = this;
    bool m_tookConversation = false;
    bool m_answersLogged = false;
    QTimer m_sendTimer;
    QTimer m_answerWait;
    QMetaObject::Connection m_answers;
};

} // namespace core
