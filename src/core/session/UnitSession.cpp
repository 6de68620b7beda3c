#include "core/session/UnitSession.h"

#include "core/net/LinkError.h"
#include "core/net/NetworkInterfaces.h"

#include <QDateTime>

#include <optional>
#include <thread>
#include <vector>

namespace core {
namespace {

// How long one delivery may hold the UI thread before it yields to the event
// loop: a flood must not freeze the windows.
constexpr std::chrono::milliseconds DELIVERY_SLICE{20};

void blockingPause(std::chrono::milliseconds pause)
{
    std::this_thread::sleep_for(pause);
}

} // namespace

// The one a unit was heard on, if a broadcast can leave by it. A unit heard on
// loopback is sent to as it always was: named as the way out, loopback would
// give a broadcast no source address.
unsigned UnitSession::sendingInterface(unsigned heardOn)
{
    return heardOn != 0 && isBroadcastInterface(heardOn) ? heardOn : 0;
}

UnitSession::UnitSession(ListeningEndpoint::SourceFactory openSource, SessionKeeping keeping, QObject *parent)
    : QObject(parent)
    , m_listening(LISTEN_PORT, std::move(openSource), keeping.queueByteLimit)
    , m_units(keeping.unitLimit)
    , m_log(keeping.logBlockLimit)
    , m_keepEventLog(keeping.eventLog)
{
    m_listening.setDeliveryRequest(
        [this] { QMetaObject::invokeMethod(this, &UnitSession::deliverDatagrams, Qt::QueuedConnection); });
    m_listening.setActive(true);
}

UnitSession::~UnitSession()
{
    m_sending.setActive(false);
    m_listening.setActive(false);
}

void UnitSession::openDeliveries()
{
    m_deliveriesOpen = true;
    QMetaObject::invokeMethod(this, &UnitSession::deliverDatagrams, Qt::QueuedConnection);
}

void UnitSession::ensureListening()
{
    m_listening.setActive(true);
}

bool UnitSession::tryHoldConversation(const QObject *holder)
{
    if (!holder)
        return false;
    if (m_conversationHolder)
        return m_conversationHolder == holder;
    m_conversationHolder = holder;
    m_holderDestroyed = connect(holder, &QObject::destroyed, this, [this, holder] { releaseConversation(holder); });
    Q_EMIT conversationHeldChanged(true);
    return true;
}

void UnitSession::releaseConversation(const QObject *holder)
{
    if (!m_conversationHolder || m_conversationHolder != holder)
        return;
    disconnect(m_holderDestroyed);
    m_conversationHolder = nullptr;
    Q_EMIT conversationHeldChanged(false);
}

void UnitSession::deliverDatagrams()
{
    // One delivery at a time: a nested event loop inside a handler must not
    // start another one, or datagrams would be handled out of order.
    if (!m_deliveriesOpen || m_delivering)
        return;
    m_delivering = true;
    // After a slice, the rest waits for the next pass of the event loop,
    // behind the clicks and paints that came meanwhile; the order of the
    // datagrams stays as it was.
    const auto sliceEnd = std::chrono::steady_clock::now() + DELIVERY_SLICE;
    while (auto datagram = m_listening.takeNext()) {
        handleDatagram(*datagram);
        if (std::chrono::steady_clock::now() >= sliceEnd) {
            QMetaObject::invokeMethod(this, &UnitSession::deliverDatagrams, Qt::QueuedConnection);
            break;
        }
    }
    m_delivering = false;
}

void UnitSession::handleDatagram(const ReceivedDatagram &datagram)
{
    const ReceiveBuffer buffer(datagram.bytes);
    if (!buffer.startsWithBrace())
        return;
    if (m_settingsOpen) {
        // Taken first: the answer that completes a reading closes the
        // settings, and it belongs to that reading all the same.
        const bool logged = m_openSettingsLogged;
        if (const auto answer = decodeAnswer(buffer))
            Q_EMIT answerReceived(*answer, datagram.senderAddress, datagram.arrivalInterface);
        if (logged)
            logDatagram(datagram, {});
        return;
    }
    Text8 unitName;
    bool listed = false;
    if (buffer.code() == MSG_DISCOVER) {
        unitName = buffer.unitName();
        listed = m_units.add(
            {datagram.senderAddress, datagram.senderPort, datagram.localPort, datagram.arrivalInterface, unitName});
        if (listed)
            Q_EMIT unitListed(m_units.size() - 1);
    }
    if (!listed)
        ++m_otherMessages;
    logDatagram(datagram, unitName);
}

void UnitSession::logDatagram(const ReceivedDatagram &datagram, const Text8 &unitName)
{
    if (!m_keepEventLog)
        return;
    m_log.append(QDateTime::currentMSecsSinceEpoch(), datagram.senderAddress, datagram.senderPort, unitName);
    Q_EMIT logRowAppended(m_log.size() - 1);
}

void UnitSession::discoverUnits()
{
    const std::string broadcast(BROADCAST_ADDRESS);
    const Bytes discovery = buildDiscovery();
    const std::vector<NetworkInterface> interfaces = broadcastInterfaces();
    // A socket of its own for each discovery.
    m_sending.setActive(false);
    if (interfaces.empty()) {
        m_sending.send(broadcast, UNIT_PORT, discovery);
    } else {
        std::optional<LinkError> firstFailure;
        bool sentOnce = false;
        for (const NetworkInterface &interface : interfaces) {
            try {
                m_sending.send(broadcast, UNIT_PORT, discovery, interface.index);
                sentOnce = true;
            } catch (const LinkError &failure) {
                qWarning("discovery not sent through %s: %s", interface.name.c_str(),
                         QString::fromUtf8(failure.what()).simplified().toUtf8().constData());
                if (!firstFailure)
                    firstFailure = failure;
            }
        }
        if (!sentOnce)
            throw *firstFailure;
    }
    m_sending.setActive(true);
    clearUnitList();
}

void UnitSession::clearUnitList()
{
    m_units.clear();
    m_otherMessages = 0;
    Q_EMIT unitListCleared();
}

void UnitSession::clearEventLog()
{
    m_log.clear();
    Q_EMIT eventLogCleared();
}

void UnitSession::queryUnit(const std::string &target, unsigned viaInterface)
{
    viaInterface = sendingInterface(viaInterface);
    for (std::size_t i = 0; i < QUERIED_ITEMS.size(); ++i) {
        if (i > 0)
            blockingPause(QUERY_PAUSE);
        m_sending.send(target, UNIT_PORT, buildQuery(messageCode(QUERIED_ITEMS[i])), viaInterface);
        m_sending.setActive(true);
    }
}

void UnitSession::sendQuery(Ipv4Address target, SettingItem item, unsigned viaInterface)
{
    m_sending.send(target.text(), UNIT_PORT, buildQuery(messageCode(item)), viaInterface);
}

void UnitSession::writeSettings(const std::string &target, const UnitSettings &settings, unsigned viaInterface)
{
    viaInterface = sendingInterface(viaInterface);
    for (const SettingMessage &message : settingMessages(settings)) {
        sendSettingMessage(message, target, viaInterface);
        blockingPause(SETTING_PAUSE);
    }
}

void UnitSession::sendSettingMessage(const SettingMessage &message, const std::string &target, unsigned viaInterface)
{
    // A socket of its own for each message: each leaves from a new port.
    m_sending.setActive(false);
    m_sending.send(message.destination == Destination::Target ? target : std::string(BROADCAST_ADDRESS), UNIT_PORT,
                   message.bytes, viaInterface);
    Q_EMIT settingMessageSent();
    m_sending.setActive(true);
}

} // namespace core
