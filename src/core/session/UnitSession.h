#pragma once
// The program's conversation with the units: it owns the two endpoints every
// message passes through, finds units, reads and writes one unit's settings,
// and routes each received datagram to the unit list, the event log or the
// open settings. It runs on the UI thread; only its listener reads on a thread
// of its own.
//
// The sequences of messages block on purpose: a reading or a writing holds the
// calling thread from its first message to its last and processes no events,
// so answers that arrive meanwhile wait in the queue and are handled
// afterwards, in order, and every message of one sequence goes to the target
// as it stood when the sequence began.

#include "core/log/EventLog.h"
#include "core/net/ListeningEndpoint.h"
#include "core/net/SendingEndpoint.h"
#include "core/session/SessionKeeping.h"
#include "core/session/UnitList.h"
#include "core/settings/SettingMessages.h"

#include <QObject>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace core {

class UnitSession final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds QUERY_PAUSE{50};
    static constexpr std::chrono::milliseconds SETTING_PAUSE{100};

    // Binds the listening port and starts listening; raises the binding texts
    // when the port is taken. Nothing received is handled before
    // openDeliveries().
    explicit UnitSession(ListeningEndpoint::SourceFactory openSource = openBoundSource, SessionKeeping keeping = {},
                         QObject *parent = nullptr);
    // Closes the sending socket, then stops the listener; what is still queued
    // is dropped unhandled.
    ~UnitSession() override;
    Q_DISABLE_COPY_MOVE(UnitSession)

    // From now on, received datagrams are handled whenever the event loop
    // runs: the windows that show their effects exist.
    void openDeliveries();
    // Starts listening again if it has stopped; a no-op while it listens.
    void ensureListening();

    // Sends the discovery message from a new socket to every unit on the
    // network, then empties the unit list; answers fill it again as they are
    // handled. It goes once through each interface that can broadcast (a
    // broadcast would otherwise leave by the default route's alone); one that
    // fails is skipped and named on standard error. Where there is none, it
    // goes once, by the default route. Raises the first failure when nothing
    // could be sent, leaving the list as it was.
    void discoverUnits();
    void clearUnitList();
    const UnitList &unitList() const { return m_units; }
    // Unit messages handled while no settings were open that listed no unit
    // (a listed unit's answers, every other message, units past the list's
    // bound), since the unit list was last cleared; counted whether or not
    // the log is kept.
    std::uint64_t otherMessageCount() const { return m_otherMessages; }

    // Empty for ever when the log is not kept.
    const EventLog &eventLog() const { return m_log; }
    void clearEventLog();

    // The eight queries of a reading, QUERY_PAUSE apart, all through the one
    // socket the sending endpoint holds (opened for the first if need be), to
    // target: dotted decimal or a host name. A failed send raises and ends the
    // reading there.
    //
    // viaInterface is the interface the unit was heard on (0: not known; the
    // routing table decides, as it does for loopback). Every message for the
    // unit leaves by it, the broadcasts included, so that a unit behind any
    // interface, even on a subnet of its own, is reached, and no other
    // network hears its settings.
    void queryUnit(const std::string &target, unsigned viaInterface = 0);
    // One query for item through the socket the sending endpoint holds,
    // without a pause: whoever reads many units at once spaces the queries
    // itself. viaInterface as sendingInterface() gave it. A failed send
    // raises.
    void sendQuery(Ipv4Address target, SettingItem item, unsigned viaInterface);
    // The interface to send a unit's messages by, for the one it was heard
    // on (0: the routing table decides).
    static unsigned sendingInterface(unsigned heardOn);

    // The seven setting messages, each from a new socket and each followed by
    // SETTING_PAUSE; DHCP on goes to target, the rest to every unit on the
    // network. A failed send raises and ends the writing there;
    // settingMessageSent has told how many had left by then.
    void writeSettings(const std::string &target, const UnitSettings &settings, unsigned viaInterface = 0);
    // One of those messages from a socket of its own, without a pause: the
    // step of writeSettings for a writer that pauses by the event loop.
    // viaInterface as sendingInterface() gave it. A failed send raises.
    void sendSettingMessage(const SettingMessage &message, const std::string &target, unsigned viaInterface);

    // While settings are open, every accepted datagram that carries an item
    // goes to them, with its sender and the interface it arrived on, and
    // nothing is listed, nor logged unless setOpenSettingsLogged says so.
    void setSettingsOpen(bool open) { m_settingsOpen = open; }
    bool settingsOpen() const { return m_settingsOpen; }
    // While settings are open, whether what arrives is logged as well: a
    // reading of every unit is shown in the log, the settings dialog's
    // reading of one unit never was.
    void setOpenSettingsLogged(bool logged) { m_openSettingsLogged = logged; }

    // One conversation with the units at a time. Whoever reads or writes
    // units while taking answers by events (the settings dialog, a reader of
    // many units) holds it from its first message to its last answer: two at
    // once would take each other's answers and send between each other's
    // messages. Holding it again is a no-op; a release by anyone but the
    // holder is ignored; a holder that is destroyed lets go.
    bool tryHoldConversation(const QObject *holder);
    void releaseConversation(const QObject *holder);
    bool conversationHeld() const { return m_conversationHolder != nullptr; }
    // Who holds it, only to be compared; nullptr while nobody does.
    const QObject *conversationHolder() const { return m_conversationHolder; }

    // The receive path for one datagram: drops what is no unit message, then
    // routes it as the state decides now, not as it was when it arrived.
    void handleDatagram(const ReceivedDatagram &datagram);

    ListeningEndpoint &listeningEndpoint() { return m_listening; }
    SendingEndpoint &sendingEndpoint() { return m_sending; }

Q_SIGNALS:
    void unitListed(std::size_t row);
    void unitListCleared();
    // The row's place once the log has made room: when the oldest rows were
    // discarded for it, every row before it moved to the front by as many,
    // and row + 1 is the log's size either way.
    void logRowAppended(std::size_t row);
    void eventLogCleared();
    void answerReceived(const core::ItemAnswer &answer, core::Ipv4Address sender, unsigned arrivalInterface);
    // One of writeSettings' messages has left.
    void settingMessageSent();
    void conversationHeldChanged(bool held);

private:
    void deliverDatagrams();
    void logDatagram(const ReceivedDatagram &datagram, const Text8 &unitName);

    ListeningEndpoint m_listening;
    SendingEndpoint m_sending;
    UnitList m_units;
    EventLog m_log;
    bool m_keepEventLog;
    std::uint64_t m_otherMessages = 0;
    bool m_settingsOpen = false;
    bool m_openSettingsLogged = false;
    const QObject *m_conversationHolder = nullptr;
    QMetaObject::Connection m_holderDestroyed;
    bool m_deliveriesOpen = false;
    bool m_delivering = false;
};

} // namespace core
