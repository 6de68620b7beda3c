#pragma once
// The seven setting messages as UnitSession::writeSettings sends them (the
// same messages, destinations, sockets and pauses), paced by the event loop
// instead of a blocking pause: for a window, or a run of many units, that
// must go on handling events meanwhile.

#include "core/session/UnitSession.h"
#include "core/settings/SettingMessages.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <cstddef>
#include <string>

namespace core {

class SettingsWriter final : public QObject
{
    Q_OBJECT

public:
    explicit SettingsWriter(UnitSession &session, QObject *parent = nullptr);

    // DHCP on goes to target, the rest to every unit, all through the
    // interface the unit was heard on. finished() or failed() follows, never
    // from within start().
    void start(const std::string &target, const UnitSettings &settings, unsigned heardOn);
    bool isRunning() const { return m_timer.isActive(); }
    // No further message leaves, and nothing follows.
    void stop() { m_timer.stop(); }
    // How many of the seven have left.
    std::size_t sentCount() const { return m_sent; }

Q_SIGNALS:
    // The last message has left and its pause has passed.
    void finished();
    // A send failed; sentCount() tells how many had left before it.
    void failed(const std::string &reason);

private:
    void sendNext();

    UnitSession &m_session;
    std::array<SettingMessage, SETTABLE_COUNT> m_messages;
    std::string m_target;
    unsigned m_via = 0;
    std::size_t m_sent = 0;
    QTimer m_timer;
};

} // namespace core
