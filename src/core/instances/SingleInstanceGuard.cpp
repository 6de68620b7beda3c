#include "core/instances/SingleInstanceGuard.h"

#include "core/instances/InstanceClient.h"
#include "core/instances/InstanceFolder.h"
#include "core/instances/InstanceServer.h"

#include <QCoreApplication>
#include <QStringList>

#include <chrono>
#include <exception>

namespace core {
namespace {

using namespace std::chrono_literals;

// How long a start waits for an instance to answer before counting it as
// not answering (and so as active).
constexpr auto ANSWER_TIMEOUT = 1000ms;
// Posting hands the notice to the system; only a full queue makes it wait.
constexpr auto POST_TIMEOUT = 250ms;
const char *const LINE_END = "\r\n";

QString commandLineText()
{
    QString text;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i)
        text += arguments.at(i) + QLatin1String(LINE_END);
    return text;
}

} // namespace

SingleInstanceGuard::SingleInstanceGuard(QObject *parent)
    : QObject(parent)
    , m_pid(QCoreApplication::applicationPid())
{
    registerThisProcess();
    // In case the window outlives the event loop, the process still leaves the
    // list when it stops serving.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &SingleInstanceGuard::unregister);
}

SingleInstanceGuard::~SingleInstanceGuard()
{
    unregister();
}

void SingleInstanceGuard::registerThisProcess()
{
    const std::optional<QString> folder = instanceFolder();
    if (!folder) {
        qWarning("Instance guard: no private folder for the instance list; not guarding");
        return;
    }
    m_list.emplace(*folder, QCoreApplication::applicationFilePath());
    m_server = new InstanceServer([this](const Notice &notice) { return handle(notice); }, this);
    // Still registered when it cannot listen: the others then find it not
    // answering, which counts as active, and stay away.
    if (!m_server->listen(m_list->socketPath(m_pid)))
        qWarning("Instance guard: cannot listen for notices: %s", qPrintable(m_server->errorString()));
    try {
        m_list->add(m_pid, [this](const QList<qint64> &pids) { postToAll(pids, NoticeKind::Created); });
        m_registered = true;
    } catch (const std::exception &error) {
        qWarning("Instance guard: %s; not guarding", error.what());
    }
}

QList<qint64> SingleInstanceGuard::instances() const
{
    if (!m_list)
        return {};
    try {
        return m_list->pids();
    } catch (const std::exception &error) {
        qWarning("Instance guard: %s", error.what());
        return {};
    }
}

InstanceCheck SingleInstanceGuard::check()
{
    if (!m_active || m_maxInstances <= 0 || !m_registered)
        return InstanceCheck::Primary;
    const QList<qint64> pids = instances();
    if (pids.indexOf(m_pid) < m_maxInstances)
        return InstanceCheck::Primary;

    // The lock is not held here: an instance may take its time to answer.
    for (const qint64 pid : pids) {
        if (pid == m_pid)
            continue;
        if (const std::optional<bool> answer = deliver(pid, Notice{NoticeKind::ActiveQuery, m_pid, {}}))
            m_active = *answer;
        if (!m_active)
            return InstanceCheck::Primary;
    }
    reject(instances());
    return InstanceCheck::Rejected;
}

void SingleInstanceGuard::reject(const QList<qint64> &pids)
{
    Q_EMIT rejected();
    if (m_autoActivate && !pids.isEmpty())
        deliver(pids.first(), Notice{NoticeKind::Activate, m_pid, {}});
    if (m_sendCmdLine) {
        const Notice notice{NoticeKind::CommandLine, m_pid, commandLineText()};
        for (const qint64 pid : pids)
            deliver(pid, notice);
    }
    unregister();
}

void SingleInstanceGuard::unregister()
{
    if (!m_registered)
        return;
    m_registered = false;
    m_server->close();
    try {
        m_list->remove(m_pid, [this](const QList<qint64> &pids) { postToAll(pids, NoticeKind::Destroyed); });
    } catch (const std::exception &error) {
        qWarning("Instance guard: %s", error.what());
    }
}

bool SingleInstanceGuard::handle(const Notice &notice)
{
    switch (notice.kind) {
    case NoticeKind::Created: Q_EMIT instanceCreated(notice.senderPid); break;
    case NoticeKind::Destroyed: Q_EMIT instanceDestroyed(notice.senderPid); break;
    case NoticeKind::ActiveQuery: return m_active;
    case NoticeKind::CommandLine:
        if (notice.senderPid != m_pid)
            Q_EMIT commandLineReceived(notice.text);
        break;
    case NoticeKind::Activate: Q_EMIT activationRequested(); break;
    }
    return true;
}

void SingleInstanceGuard::postToAll(const QList<qint64> &pids, NoticeKind kind)
{
    const Notice notice{kind, m_pid, {}};
    for (const qint64 pid : pids) {
        if (pid == m_pid)
            QMetaObject::invokeMethod(
                this, [this, notice] { handle(notice); }, Qt::QueuedConnection);
        else
            postNotice(m_list->socketPath(pid), notice, POST_TIMEOUT);
    }
}

std::optional<bool> SingleInstanceGuard::deliver(qint64 pid, const Notice &notice)
{
    // Through its own socket this thread would wait for itself.
    if (pid == m_pid)
        return handle(notice);
    return sendNotice(m_list->socketPath(pid), notice, ANSWER_TIMEOUT);
}

} // namespace core
