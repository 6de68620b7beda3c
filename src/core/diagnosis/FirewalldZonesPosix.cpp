/*
 * Asks firewalld over D-Bus without blocking on its replies. start() clears the last round, opens
 * a private connection and asks the bus whether firewalld runs; if so, askZones() sends all its
 * questions at once through call(), whose handlers fill the maps, and callDone() ends the query at
 * the last reply. m_round ties each reply to its start(), and m_pending counts the replies still
 * out. Both steps are bounded by CALL_TIMEOUT_MS, so the replies take 2 * 1500 = 3000 ms at most.
 */
#include "core/diagnosis/FirewalldZones.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>

#include <dbus/dbus.h>

#include <atomic>

namespace core {
namespace {

const QString SERVICE = QStringLiteral("org.fedoraproject.FirewallD1");
const QString PATH = QStringLiteral("/org/fedoraproject/FirewallD1");
constexpr const char *MAIN_INTERFACE = "org.fedoraproject.FirewallD1";
constexpr const char *ZONE_INTERFACE = "org.fedoraproject.FirewallD1.zone";

using ActiveZones = QMap<QString, QMap<QString, QStringList>>;

// Every query's connection has a name of its own.
std::atomic<unsigned> connectionsMade{0};

// A reply without arguments gives an empty string, as value(0) then returns an invalid QVariant.
std::string firstString(const QDBusPendingCallWatcher &watcher)
{
    return watcher.reply().arguments().value(0).toString().toStdString();
}

} // namespace

FirewalldQuery::FirewalldQuery(QObject *parent)
    : QObject(parent)
{
}

FirewalldQuery::~FirewalldQuery()
{
    closeConnection();
}

void FirewalldQuery::closeConnection()
{
    // The name is empty before the first start() and after a close, so closing twice does nothing.
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
    m_connectionName.clear();
}

// A connection of the query's own, not the program's shared one: libdbus
// refuses a message over its connection's limit by closing the connection,
// so the limit is set on one that nothing else uses, before anything is
// asked, and a new round starts on a new one.
QDBusConnection FirewalldQuery::openConnection()
{
    closeConnection();
    // The first connection made is "pellar-firewalld-1". A fresh number keeps connectToBus() from
    // handing back a connection that already has the name.
    m_connectionName = QStringLiteral("pellar-firewalld-%1").arg(++connectionsMade);
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SystemBus, m_connectionName);
    if (bus.isConnected())
        dbus_connection_set_max_message_size(static_cast<DBusConnection *>(bus.internalPointer()), long(REPLY_LIMIT));
    return bus;
}

QDBusConnection FirewalldQuery::connection() const
{
    return QDBusConnection(m_connectionName);
}

std::string FirewalldQuery::failure(const QDBusPendingCallWatcher &call) const
{
    // A closed connection fails the calls still out, so the likely reason is put before the call's
    // own error. REPLY_LIMIT is 1048576, which shifted by 20 gives the 1 in the text.
    if (!connection().isConnected())
        return "the connection to the bus closed (a reply over " + std::to_string(REPLY_LIMIT >> 20)
               + " MiB closes it): " + call.error().message().toStdString();
    return call.error().message().toStdString();
}

void FirewalldQuery::start(const std::vector<ZonedInterface> &interfaces)
{
    m_interfaces = interfaces;
    m_state = FirewalldZones::State::Asking;
    m_error.clear();
    m_defaultZone.clear();
    m_interfaceZones.clear();
    m_sourceZones.clear();
    m_activeSources.clear();
    // Replies of the last round no longer count: they are dropped by their round number before
    // they reach callDone().
    m_pending = 0;
    const unsigned round = ++m_round;
    const QDBusConnection bus = openConnection();
    if (!bus.isConnected()) {
        // Said after start() returns, as every other outcome is.
        QTimer::singleShot(0, this, [this, round, why = bus.lastError().message().toStdString()] {
            // A start() called in the meantime has its own outcome to report.
            if (round == m_round)
                finish(FirewalldZones::State::NoBus, why);
        });
        return;
    }
    // Only a running firewalld is asked: a call to its name could start it
    // through bus activation.
    QDBusMessage hasOwner = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    hasOwner << SERVICE;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(hasOwner, CALL_TIMEOUT_MS), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, round](QDBusPendingCallWatcher *done) {
        // Scheduled before the round is checked, so that a dropped reply's watcher goes too.
        // Deleting it outright inside its own signal would pull it away from under the emitter.
        done->deleteLater();
        if (round != m_round)
            return;
        if (done->isError())
            finish(FirewalldZones::State::NoAnswer, failure(*done));
        else if (!done->reply().arguments().value(0).toBool())
            finish(FirewalldZones::State::NotRunning);
        else
            askZones();
    });
}

void FirewalldQuery::askZones()
{
    // Two interfaces of one subnet each make 2 + 2 + 2 = 6 questions. The replies arrive through
    // the event loop, so none can bring m_pending to 0 before the last question is sent.
    call(MAIN_INTERFACE, "getDefaultZone", {},
         [this](const QDBusPendingCallWatcher &done) { m_defaultZone = firstString(done); });
    call(ZONE_INTERFACE, "getActiveZones", {}, [this](const QDBusPendingCallWatcher &done) {
        ActiveZones active;
        done.reply().arguments().value(0).value<QDBusArgument>() >> active;
        // Only the sources are kept; a zone without any adds no entry.
        for (auto zone = active.cbegin(); zone != active.cend(); ++zone)
            for (const QString &source : zone.value().value(QStringLiteral("sources")))
                m_activeSources[zone.key().toStdString()].push_back(source.toStdString());
    });
    for (const ZonedInterface &interface : m_interfaces) {
        call(ZONE_INTERFACE, "getZoneOfInterface", QString::fromStdString(interface.name),
             [this, name = interface.name](const QDBusPendingCallWatcher &done) {
                 m_interfaceZones[name] = firstString(done);
             });
        for (const std::string &subnet : interface.subnets)
            call(ZONE_INTERFACE, "getZoneOfSource", QString::fromStdString(subnet),
                 [this, subnet](const QDBusPendingCallWatcher &done) { m_sourceZones[subnet] = firstString(done); });
    }
}

void FirewalldQuery::call(const char *interface, const char *method, const QString &argument,
                          std::function<void(const QDBusPendingCallWatcher &)> handle)
{
    QDBusMessage message
        = QDBusMessage::createMethodCall(SERVICE, PATH, QString::fromLatin1(interface), QString::fromLatin1(method));
    // A null argument stands for a method that takes none.
    if (!argument.isNull())
        message << argument;
    ++m_pending;
    auto *watcher = new QDBusPendingCallWatcher(connection().asyncCall(message, CALL_TIMEOUT_MS), this);
    // METHOD is kept as a bare pointer until the reply, so it has to be a string literal or live
    // as long.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, handle = std::move(handle), method, round = m_round](QDBusPendingCallWatcher *done) {
                done->deleteLater();
                if (round != m_round)
                    return;
                if (done->isError()) {
                    // Only the first failure is kept. The query goes on, and what the failed
                    // question asked for stays unset.
                    if (m_error.empty())
                        m_error = std::string(method) + ": " + failure(*done);
                } else {
                    handle(*done);
                }
                callDone();
            });
}

void FirewalldQuery::callDone()
{
    if (--m_pending == 0)
        finish(FirewalldZones::State::Running, m_error);
}

} // namespace core
