/*
 * Waits after a discovery and, if the unit list is still empty at the end, lays a link over it
 * that opens the diagnosis's reports. The diagnosis and the timer start together in
 * discoveryStarted(), and the timeout ends the diagnosis's wait whether or not a unit answered.
 * The timer is not stopped when a unit is listed; the timeout looks at the list itself.
 */
#include "ui/mainwindow/SilentDiscoveryNotice.h"

#include "core/net/NetworkInterfaces.h"
#include "core/session/UnitSession.h"
#include "ui/mainwindow/FindingsWindow.h"
#include "ui/shell/ErrorBox.h"
#include "ui/widgets/LinkLabel.h"

#include <QEvent>

namespace ui {
namespace {

// Clear of the list's frame and its first row.
constexpr int LINK_MARGIN = 8;
constexpr int LINK_TOP_OFFSET = 24;

} // namespace

SilentDiscoveryNotice::SilentDiscoveryNotice(QWidget &window, QWidget &list, core::UnitSession &session)
    : QObject(&window)
    , m_window(window)
    , m_list(list)
    , m_session(session)
{
    link = new LinkLabel(QStringLiteral("No unit answered. Why?"), &window);
    link->setObjectName(QStringLiteral("noAnswerLink"));
    link->setAlignment(Qt::AlignCenter);
    link->hide();
    m_silence.setSingleShot(true);
    m_silence.setInterval(SILENCE);
    connect(&m_silence, &QTimer::timeout, this, [this] { runHandler([this] { showIfSilent(); }); });
    connect(link, &LinkLabel::activated, this, [this] { runHandler([this] { openFindings(); }); });
    connect(&session, &core::UnitSession::unitListed, this, &SilentDiscoveryNotice::hideLink);
    connect(&session, &core::UnitSession::unitListCleared, this, &SilentDiscoveryNotice::hideLink);
    // firewalld may answer after the window opened.
    connect(&m_diagnosis, &core::DiscoveryDiagnosis::firewalldFinished, this, [this] {
        // A window that is hidden or not yet made needs no update, since openFindings() fetches
        // the reports afresh.
        if (m_findings && m_findings->isVisible())
            m_findings->showReports(m_diagnosis.reports());
    });
    // The link is the list's sibling, not its child, so it does not move along by itself.
    list.installEventFilter(this);
}

void SilentDiscoveryNotice::discoveryStarted()
{
    hideLink();
    std::vector<std::string> names;
    for (const core::NetworkInterface &interface : core::broadcastInterfaces())
        names.push_back(interface.name);
    m_diagnosis.begin(names);
    // Starting a running timer restarts it: two discoveries one second apart end in a single
    // verdict, two seconds after the second.
    m_silence.start();
}

void SilentDiscoveryNotice::showIfSilent()
{
    m_diagnosis.endWait();
    const bool silent = m_session.unitList().empty();
    if (silent) {
        // Needed before each show, because eventFilter() ignores the list's moves while the link
        // is hidden.
        placeOverList();
        link->show();
        link->raise();
    }
    Q_EMIT silenceEnded(silent);
}

void SilentDiscoveryNotice::hideLink()
{
    link->hide();
}

void SilentDiscoveryNotice::openFindings()
{
    if (!m_findings)
        m_findings = new FindingsWindow(&m_window);
    m_findings->showReports(m_diagnosis.reports());
    m_findings->show();
    m_findings->raise();
    m_findings->activateWindow();
}

void SilentDiscoveryNotice::placeOverList()
{
    const QRect area = m_list.geometry();
    // Both widgets lie in the window's coordinates. For a list at 8, 72 that is 273 wide, the link
    // goes to 16, 96 with a width of 257.
    link->setGeometry(area.left() + LINK_MARGIN, area.top() + LINK_TOP_OFFSET, area.width() - 2 * LINK_MARGIN,
                      link->sizeHint().height());
}

bool SilentDiscoveryNotice::eventFilter(QObject *watched, QEvent *event)
{
    // A hidden link is placed when it shows.
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && link->isVisible())
        placeOverList();
    return QObject::eventFilter(watched, event);
}

} // namespace ui
