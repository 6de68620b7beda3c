#pragma once
// firewalld, asked over the system bus with only the methods every user may
// call: the default zone, the zone of an interface or a source, the active
// zones. Which ports a zone lets in would need an administrator's password
// on many systems (polkit), so that stays unknown and is left to the user.

#include "core/diagnosis/Finding.h"

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QDBusConnection;
class QDBusPendingCallWatcher;

namespace core {

struct ZonedInterface {
    std::string name;
    std::vector<std::string> subnets; // "10.0.1.0/24": a zone bound to a source covering one takes the answers
};

struct FirewalldZones {
    enum class State { Asking, NoBus, NotRunning, Running, NoAnswer };
    State state = State::Asking;
    std::string defaultZone;
    struct Zone {
        std::string interface;
        std::string zone;    // empty when firewalld did not say
        std::string boundBy; // "source 10.0.1.0/24", "interface", "default"
    };
    std::vector<Zone> zones;
    std::string error;
};

class FirewalldQuery final : public QObject
{
    Q_OBJECT

public:
    // Each reply within this time and this size at most: a system bus that
    // answers hugely or slowly holds the program up no longer.
    static constexpr int CALL_TIMEOUT_MS = 1500;
    static constexpr std::size_t REPLY_LIMIT = std::size_t(1) << 20;

    explicit FirewalldQuery(QObject *parent = nullptr);
    ~FirewalldQuery() override;

    // Asks without waiting; finished() follows, within two call timeouts.
    // A new start() forgets what the last one asked and was not yet told.
    void start(const std::vector<ZonedInterface> &interfaces);
    bool isFinished() const;
    // What is known so far; State::Asking until finished().
    FirewalldZones zones() const;

Q_SIGNALS:
    void finished();

private:
    QDBusConnection openConnection();
    void closeConnection();
    QDBusConnection connection() const;
    // Why CALL got no answer.
    std::string failure(const QDBusPendingCallWatcher &call) const;
    void askZones();
    void call(const char *interface, const char *method, const QString &argument,
              std::function<void(const QDBusPendingCallWatcher &)> handle);
    void callDone();
    void finish(FirewalldZones::State state, const std::string &error = {});

    std::vector<ZonedInterface> m_interfaces;
    FirewalldZones::State m_state = FirewalldZones::State::Asking;
    std::string m_error;
    std::string m_defaultZone;
    std::map<std::string, std::string> m_interfaceZones;
    std::map<std::string, std::string> m_sourceZones;
    std::map<std::string, std::vector<std::string>> m_activeSources; // zone -> its sources
    QString m_connectionName;
    int m_pending = 0;
    // Which start() a reply belongs to: an earlier one's replies are dropped.
    unsigned m_round = 0;
};

CheckReport checkFirewalld(const FirewalldZones &zones, std::uint16_t port);

} // namespace core
