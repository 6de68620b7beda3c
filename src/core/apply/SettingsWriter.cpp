#include "core/apply/SettingsWriter.h"

#include "core/net/LinkError.h"

namespace core {

SettingsWriter::SettingsWriter(UnitSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SettingsWriter::sendNext);
}

void SettingsWriter::start(const std::string &target, const UnitSettings &settings, unsigned heardOn)
{
    m_messages = settingMessages(settings);
    m_target = target;
    m_via = UnitSession::sendingInterface(heardOn);
    m_sent = 0;
    m_timer.start(0);
}

void SettingsWriter::sendNext()
{
    if (m_sent == m_messages.size()) {
        Q_EMIT finished();
        return;
    }
    try {
        m_session.sendSettingMessage(m_messages[m_sent], m_target, m_via);
    } catch (const LinkError &failure) {
        Q_EMIT failed(failure.what());
        return;
    }
    ++m_sent;
    // Each message, the last included, is followed by the pause a unit
    // needs before the next one reaches it.
    m_timer.start(UnitSession::SETTING_PAUSE);
}

} // namespace core
