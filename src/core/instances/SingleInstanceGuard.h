#pragma once
// The single-instance guard, a component of the main window. Made with the
// window, it registers this process in the instance list of its executable and
// answers the notices of the other instances; once the window has bound its
// port, check() tells whether this start may go on; when the guard goes, this
// process leaves the list again.

#include "core/instances/InstanceList.h"
#include "core/instances/InstanceNotice.h"

#include <QObject>

#include <optional>

namespace core {

class InstanceServer;

enum class InstanceCheck {
    Primary,  // this start goes on
    Rejected, // an earlier instance runs: it has been asked to come to the front
              // and sent this start's arguments, and this process has left the
              // list; the start ends now, with exit code 0, showing no window
};

class SingleInstanceGuard final : public QObject
{
    Q_OBJECT

public:
    // Registers this process. When no private folder or list can be had, the
    // guard stands aside (with a warning) and every check lets the start go on.
    explicit SingleInstanceGuard(QObject *parent = nullptr);
    ~SingleInstanceGuard() override;
    Q_DISABLE_COPY_MOVE(SingleInstanceGuard)

    // Whether the guard checks, and its answer to other instances' queries.
    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    // How many instances may run; 0 or less: any number.
    int maxInstances() const { return m_maxInstances; }
    void setMaxInstances(int count) { m_maxInstances = count; }
    // Whether a rejected start brings the first instance's window to the front.
    bool autoActivate() const { return m_autoActivate; }
    void setAutoActivate(bool on) { m_autoActivate = on; }
    // Whether a rejected start sends its arguments to the registered instances.
    bool sendCmdLine() const { return m_sendCmdLine; }
    void setSendCmdLine(bool on) { m_sendCmdLine = on; }

    bool isRegistered() const { return m_registered; }
    // The running instances of this executable, in the order they registered.
    QList<qint64> instances() const;

    // Blocks for at most about a second per instance that does not answer.
    InstanceCheck check();
    // Leaves the list; done by the destructor and by a rejecting check.
    void unregister();

Q_SIGNALS:
    void instanceCreated(qint64 pid);
    void instanceDestroyed(qint64 pid);
    void rejected();
    // Another start was rejected and asks this instance's window to the front.
    void activationRequested();
    // Another start's arguments, each followed by "\r\n".
    void commandLineReceived(const QString &text);

private:
    void registerThisProcess();
    bool handle(const Notice &notice);
    void postToAll(const QList<qint64> &pids, NoticeKind kind);
    std::optional<bool> deliver(qint64 pid, const Notice &notice);
    void reject(const QList<qint64> &pids);

    const qint64 m_pid;
    std::optional<InstanceList> m_list;
    InstanceServer *m_server = nullptr;
    bool m_registered = false;
    bool m_active = true;
    int m_maxInstances = 1;
    bool m_autoActivate = true;
    bool m_sendCmdLine = true;
};

} // namespace core
