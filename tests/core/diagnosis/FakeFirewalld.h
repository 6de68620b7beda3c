#pragma once
// A bus of our own standing in for the system bus (DBUS_SYSTEM_BUS_ADDRESS,
// which QtDBus honours), and on it a firewalld that answers the zone
// questions any user may ask and refuses the others, as polkit does for a
// user who is no administrator.

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

using ZoneBindings = QMap<QString, QStringList>; // "interfaces" / "sources" -> names
using ActiveZones = QMap<QString, ZoneBindings>; // zone -> its bindings

class PrivateBus
{
public:
    static constexpr int START_WAIT_MS = 10000;

    // Empty address() when dbus-daemon cannot be started.
    PrivateBus()
    {
        // The session bus's rules (anyone may own any name), at an address
        // of our own.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--address=unix:dir=") + m_dir.path(),
                        QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted(START_WAIT_MS))
            return;
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(START_WAIT_MS)) {}
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    QString address() const { return m_address; }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

class FakeFirewalld final : public QDBusVirtualObject
{
public:
    static inline const QString SERVICE = QStringLiteral("org.fedoraproject.FirewallD1");
    static inline const QString PATH = QStringLiteral("/org/fedoraproject/FirewallD1");
    static inline const QStringList ASKABLE{"getDefaultZone", "getZoneOfInterface", "getZoneOfSource",
                                            "getActiveZones"};

    // Registers the service on the bus at ADDRESS; NAME tells one fake's
    // connection from the next.
    FakeFirewalld(const QString &address, const QString &name)
        : m_bus(std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, name)))
    {
        qDBusRegisterMetaType<ZoneBindings>();
        qDBusRegisterMetaType<ActiveZones>();
        m_bus->registerVirtualObject(PATH, this);
    }
    ~FakeFirewalld() override
    {
        m_bus->unregisterObject(PATH);
        // The connection closes with its last copy.
        const QString name = m_bus->name();
        m_bus.reset();
        QDBusConnection::disconnectFromBus(name);
    }
    bool own() { return m_bus->registerService(SERVICE); }

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        calls << message.member();
        if (silent)
            return true; // never answers: the caller's time-out ends the call
        const QString argument = message.arguments().value(0).toString();
        const QString member = message.member();
        QDBusMessage reply;
        if (failing.contains(member))
            reply = message.createErrorReply(QStringLiteral("org.fedoraproject.FirewallD1.Exception"),
                                             QStringLiteral("INVALID_INTERFACE: ") + argument);
        else if (member == QLatin1String("getDefaultZone"))
            reply = message.createReply(defaultZone);
        else if (member == QLatin1String("getZoneOfInterface"))
            reply = message.createReply(interfaceZones.value(argument));
        else if (member == QLatin1String("getZoneOfSource"))
            reply = message.createReply(sourceZones.value(argument));
        else if (member == QLatin1String("getActiveZones"))
            reply = message.createReply(QVariant::fromValue(activeZones));
        else
            reply = message.createErrorReply(QStringLiteral("org.fedoraproject.FirewallD1.Exception"),
                                             QStringLiteral("NOT_AUTHORIZED: authentication needed"));
        connection.send(reply);
        return true;
    }

    QString defaultZone = QStringLiteral("public");
    QMap<QString, QString> interfaceZones;
    QMap<QString, QString> sourceZones;
    ActiveZones activeZones;
    bool silent = false;
    QStringList failing; // the methods that answer with an error
    QStringList calls;

private:
    std::unique_ptr<QDBusConnection> m_bus;
};
