#include "FormStorage.h"

#include "ErrorBox.h"

#include <QCoreApplication>
#include <QEvent>

#include <tuple>
#include <utility>

namespace shell {
namespace {

QString nameOf(const char *valueName)
{
    return QString::fromLatin1(valueName);
}

// The value under the name with the current resolution's suffix if it exists,
// else the one under the plain name; empty when neither does.
QString resolutionText(SettingsKey &key, const char *valueName, const QString &suffix)
{
    const QVariant suffixed = key.value(nameOf(valueName) + suffix);
    return textValue(suffixed.isValid() ? suffixed : key.value(nameOf(valueName)));
}

void writeResolutionText(SettingsKey &key, const char *valueName, const QString &suffix, const QString &text)
{
    key.writeText(nameOf(valueName) + suffix, text);
    key.writeText(nameOf(valueName), text);
}

constexpr Qt::WindowStates NOT_NORMAL = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

} // namespace

FormStorage::FormStorage(QWidget *form, KeyOpener openKey, DisplayProbe display)
    : QObject(form)
    , m_form(form)
    , m_openKey(std::move(openKey))
    , m_display(std::move(display))
{
    form->installEventFilter(this);
}

FormStorage::~FormStorage()
{
    // As a child of the window this runs inside ~QWidget, where the window is
    // hidden but still knows its geometry and state. A save that failed has
    // been shown once already and would only fail again.
    if (m_form && m_restored && !m_saved && !m_saveFailed)
        save();
}

void FormStorage::restore()
{
    if (m_restoreStarted || !m_form)
        return;
    m_restoreStarted = true;
    runHandler([this] { restoreFrom(*m_openKey(keyName())); });
    if (!m_restored)
        placeByDefault(); // the store failed; the window shows all the same
}

void FormStorage::save()
{
    if (!m_form)
        return;
    m_saveFailed = true;
    runHandler([this] {
        saveTo(*m_openKey(keyName()));
        m_saveFailed = false;
    });
}

bool FormStorage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_form)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        restore();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Paint:
        noteFrame();
        break;
    case QEvent::Close:
        return closeThenSave(event);
    default:
        break;
    }
    return false;
}

QString FormStorage::keyName() const
{
    return m_form->objectName();
}

void FormStorage::restoreFrom(SettingsKey &key)
{
    namespace names = placement_names;
    if (integerValue(key.value(nameOf(names::FORM_VERSION)), FORM_VERSION) >= 0) {
        const DisplayMetrics display = m_display();
        WindowPlacement placement = currentPlacement(display);
        placement.flags = integerValue(key.value(nameOf(names::FLAGS)), placement.flags);

        const QString suffix = resolutionSuffix(display.primaryScreenSize);
        const QString minMax = resolutionText(key, names::MIN_MAX_POS, suffix);
        const QString normPos = resolutionText(key, names::NORM_POS, suffix);
        if (!minMax.isEmpty())
            std::tie(placement.minPosition, placement.maxPosition) = minMaxFromText(minMax);
        if (!normPos.isEmpty())
            placement.normalRect = normalRectFromText(normPos, placement.normalRect);

        // Positions saved at another pixel density would land elsewhere on
        // screen; the show state still holds.
        if ((!minMax.isEmpty() || !normPos.isEmpty())
            && integerValue(key.value(nameOf(names::PIXELS_PER_INCH)), display.pixelsPerInch) == display.pixelsPerInch
            && placement.normalRect.right > placement.normalRect.left)
            applyPlacement(placement, display);

        placeByDefault();
        applyShowCommand(integerValue(key.value(nameOf(names::SHOW_CMD)), 0));
    } else {
        placeByDefault();
    }
    m_restored = true;
    m_saved = false;
}

void FormStorage::saveTo(SettingsKey &key)
{
    namespace names = placement_names;
    // The first write creates the key, so a store that cannot be written
    // fails here and nothing else is tried.
    key.writeInteger(nameOf(names::FORM_VERSION), FORM_VERSION);
    key.flush();
    if (!m_restored)
        return;

    const DisplayMetrics display = m_display();
    const WindowPlacement placement = currentPlacement(display);
    const QString suffix = resolutionSuffix(display.primaryScreenSize);
    key.writeInteger(nameOf(names::SHOW_CMD), placement.showCommand);
    key.writeInteger(nameOf(names::FLAGS), placement.flags);
    key.writeInteger(nameOf(names::PIXELS_PER_INCH), display.pixelsPerInch);
    writeResolutionText(key, names::MIN_MAX_POS, suffix, minMaxText(placement.minPosition, placement.maxPosition));
    writeResolutionText(key, names::NORM_POS, suffix, normalRectText(placement.normalRect));
    key.flush();
    m_saved = true;
}

WindowPlacement FormStorage::currentPlacement(const DisplayMetrics &display) const
{
    const QWidget &form = *m_form;
    const QMargins frame = normalFrameMargins();
    WindowPlacement placement;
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

void FormStorage::applyPlacement(const WindowPlacement &placement, const DisplayMetrics &display)
{
    QWidget &form = *m_form;
    m_minPosition = placement.minPosition;
    m_appliedFlags = placement.flags;
    const QMargins frame = windowFrameMargins(form);
    form.setGeometry(clientGeometry(placement.normalRect, frame, display.workAreaOrigin));
    if (frame.isNull())
        m_awaitingFrame = AwaitingFrame{false, placement.normalRect, display.workAreaOrigin, form.geometry()};
    else
        m_normalFrame = frame;
    m_placementApplied = true;
}

void FormStorage::applyShowCommand(int showCommand)
{
    QWidget &form = *m_form;
    // A window that starts minimized is the whole program starting on the
    // taskbar: Qt has no application window of its own to minimize.
    const Qt::WindowStates states = windowStatesFor(shownStateFor(showCommand), m_appliedFlags);
    form.setWindowState((form.windowState() & Qt::WindowActive) | states);
    form.update();
}

void FormStorage::placeByDefault()
{
    if (!m_centredByDefault || m_placementApplied)
        return;
    centreOnPrimaryScreen(*m_form);
    if (windowFrameMargins(*m_form).isNull())
        m_awaitingFrame = AwaitingFrame{true, {}, {}, m_form->geometry()};
}

QMargins FormStorage::normalFrameMargins() const
{
    // A maximized window may lose its frame; the normal rectangle is measured
    // with the frame it had when it was last seen in the normal state.
    const QMargins frame = windowFrameMargins(*m_form);
    if ((m_form->windowState() & NOT_NORMAL) && !m_normalFrame.isNull())
        return m_normalFrame;
    return frame;
}

bool FormStorage::closeThenSave(QEvent *event)
{
    if (m_closing)
        return false; // the window's own handling of the event sent below
    // The window decides first whether it may close, and only a close it
    // accepts saves. The event has reached this filter already, so it goes to
    // the window from here and stops below.
    const QPointer<FormStorage> self(this);
    m_closing = true;
    QCoreApplication::sendEvent(m_form, event);
    if (!self)
        return true; // the window deleted itself, and this with it
    m_closing = false;
    if (m_form && event->isAccepted())
        save();
    return true;
}

void FormStorage::noteFrame()
{
    if (m_form->windowState() & NOT_NORMAL)
        return;
    const QMargins frame = windowFrameMargins(*m_form);
    if (frame.isNull())
        return;
    m_normalFrame = frame;
    // On X11 the frame is known only once the window manager has framed the
    // window, after the restore placed it as if it had none. Correct that
    // once the window shows where it was placed, outside the event that told
    // us; while the window manager is still leaving the maximized or
    // minimized state, the window is elsewhere and this waits.
    if (m_awaitingFrame && m_form->geometry() == m_awaitingFrame->placedGeometry)
        QMetaObject::invokeMethod(this, &FormStorage::fitToFrame, Qt::QueuedConnection);
}

void FormStorage::fitToFrame()
{
    if (!m_awaitingFrame || !m_form || m_form->geometry() != m_awaitingFrame->placedGeometry)
        return; // done already, or placed anew meanwhile by the user or the program
    const AwaitingFrame awaiting = *std::exchange(m_awaitingFrame, std::nullopt);
    if (awaiting.centred)
        centreOnPrimaryScreen(*m_form);
    else
        m_form->setGeometry(clientGeometry(awaiting.outer, windowFrameMargins(*m_form), awaiting.workAreaOrigin));
}

} // namespace shell
