#include "ui/placement/WindowPlacementStore.h"

#include "core/placement/PlacementFit.h"
#include "ui/shell/ErrorBox.h"

#include <QCoreApplication>
#include <QEvent>

#include <tuple>
#include <utility>

namespace ui {
namespace {

constexpr Qt::WindowStates NOT_NORMAL = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

} // namespace

WindowPlacementStore::WindowPlacementStore(QWidget *form, QString keyName, KeyOpener openKey, DisplayProbe display)
    : QObject(form)
    , m_form(form)
    , m_keyName(std::move(keyName))
    , m_openKey(std::move(openKey))
    , m_display(std::move(display))
{
    form->installEventFilter(this);
}

WindowPlacementStore::~WindowPlacementStore()
{
    // As a child of the window this runs inside ~QWidget, where the window is
    // hidden but still knows its geometry and state. A save that failed has
    // been shown once already and would only fail again.
    if (m_form && m_restored && !m_saved && !m_saveFailed)
        save();
}

void WindowPlacementStore::restore()
{
    if (m_restoreStarted || !m_form)
        return;
    m_restoreStarted = true;
    runHandler([this] { restoreFrom(*m_openKey(m_keyName)); });
    if (!m_restored)
        placeByDefault(); // the store failed; the window shows all the same
}

void WindowPlacementStore::save()
{
    if (!m_form)
        return;
    m_saveFailed = true;
    runHandler([this] {
        saveTo(*m_openKey(m_keyName));
        m_saveFailed = false;
    });
}

bool WindowPlacementStore::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_form)
        return false;
    switch (event->type()) {
    case QEvent::Show: restore(); break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Paint: noteFrame(); break;
    case QEvent::Close: return closeThenSave(event);
    default: break;
    }
    return false;
}

void WindowPlacementStore::restoreFrom(core::SettingsKey &key)
{
    const core::DisplayMetrics display = m_display();
    const core::RestoredPlacement restored = core::readStoredPlacement(key, display, currentPlacement(display));
    if (restored.placement)
        applyPlacement(*restored.placement, display);
    placeByDefault();
    if (restored.versionAccepted)
        applyShowCommand(restored.showCommand);
    m_restored = true;
    m_saved = false;
}

void WindowPlacementStore::saveTo(core::SettingsKey &key)
{
    core::writeStoredVersion(key);
    if (!m_restored)
        return;
    const core::DisplayMetrics display = m_display();
    core::writeStoredPlacement(key, display, currentPlacement(display));
    m_saved = true;
}

core::WindowPlacement WindowPlacementStore::currentPlacement(const core::DisplayMetrics &display) const
{
    const QWidget &form = *m_form;
    const QMargins frame = normalFrameMargins();
    core::WindowPlacement placement;
    placement.showCommand = showCommandFor(form.windowState());
    placement.flags = placementFlagsFor(form.windowState());
    placement.minPosition = m_minPosition;
    // Windows is told to put the frame of the maximized window just outside
    // the screen, and reports that back. Qt leaves maximizing to the window
    // system, so this is only ever reported: the negated sizing frame.
    placement.maxPosition = {-frame.left(), -frame.bottom()};
    placement.normalRect = outerRect(form.normalGeometry(), frame, display.workAreaOrigin);
    return placement;
}

void WindowPlacementStore::applyPlacement(const core::WindowPlacement &placement, const core::DisplayMetrics &display)
{
    QWidget &form = *m_form;
    m_minPosition = placement.minPosition;
    m_appliedFlags = placement.flags;
    const QMargins frame = windowFrameMargins(form);
    // Also for a window that restores maximized: Qt maximizes it on the
    // screen its normal rectangle lies on, which must be one that exists.
    const core::PlacementRect outer = core::fitToScreens(placement.normalRect, display.workAreaOrigin,
                                                         availableScreenAreas(), form.minimumSize().grownBy(frame));
    placeFrame(form, outer, frame, display.workAreaOrigin);
    if (frame.isNull())
        m_awaitingFrame = AwaitingFrame{false, outer, display.workAreaOrigin};
    else
        m_normalFrame = frame;
    m_placementApplied = true;
}

void WindowPlacementStore::applyShowCommand(int showCommand)
{
    QWidget &form = *m_form;
    // A window that starts minimized is the whole program starting on the
    // taskbar: Qt has no application window of its own to minimize.
    const Qt::WindowStates states = windowStatesFor(core::shownStateFor(showCommand), m_appliedFlags);
    form.setWindowState((form.windowState() & Qt::WindowActive) | states);
    form.update();
}

void WindowPlacementStore::placeByDefault()
{
    if (!m_centredByDefault || m_placementApplied)
        return;
    centreOnPrimaryScreen(*m_form);
    if (windowFrameMargins(*m_form).isNull())
        m_awaitingFrame = AwaitingFrame{true, {}, {}};
}

QMargins WindowPlacementStore::normalFrameMargins() const
{
    // A maximized window may lose its frame; the normal rectangle is measured
    // with the frame it had when it was last seen in the normal state.
    const QMargins frame = windowFrameMargins(*m_form);
    if ((m_form->windowState() & NOT_NORMAL) && !m_normalFrame.isNull())
        return m_normalFrame;
    return frame;
}

bool WindowPlacementStore::closeThenSave(QEvent *event)
{
    if (m_closing)
        return false; // the window's own handling of the event sent below
    // The window decides first whether it may close, and only a close it
    // accepts saves. The event has reached this filter already, so it goes to
    // the window from here and stops below.
    const QPointer<WindowPlacementStore> self(this);
    m_closing = true;
    QCoreApplication::sendEvent(m_form, event);
    if (!self)
        return true; // the window deleted itself, and this with it
    m_closing = false;
    if (m_form && event->isAccepted())
        save();
    return true;
}

void WindowPlacementStore::noteFrame()
{
    if (m_form->windowState() & NOT_NORMAL)
        return;
    const QMargins frame = windowFrameMargins(*m_form);
    if (frame.isNull())
        return;
    m_normalFrame = frame;
    // On X11 the frame is known only once the window manager has framed the
    // window, after the restore placed it as if it had none. That is put
    // right once, outside the event that told us, whenever it comes: how late
    // depends on the window manager and the load, and the place Qt reports in
    // between may be the client area's before or after the framing, so it
    // tells nothing. While the window manager is still leaving the maximized
    // or minimized state, the window is elsewhere and this waits (above).
    if (m_awaitingFrame)
        QMetaObject::invokeMethod(this, &WindowPlacementStore::fitToFrame, Qt::QueuedConnection);
}

void WindowPlacementStore::fitToFrame()
{
    const QMargins frame = m_form ? windowFrameMargins(*m_form) : QMargins();
    if (!m_awaitingFrame || frame.isNull() || (m_form->windowState() & NOT_NORMAL))
        return; // done already, or not framed in the normal state yet
    const AwaitingFrame awaiting = *std::exchange(m_awaitingFrame, std::nullopt);
    if (awaiting.centred)
        centreOnPrimaryScreen(*m_form);
    else
        placeFrame(*m_form, awaiting.outer, frame, awaiting.workAreaOrigin);
}

} // namespace ui
