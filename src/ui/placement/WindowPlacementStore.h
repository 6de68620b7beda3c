#pragma once
// The stored placement of a top-level window: where it was, how large, and
// whether it was minimized or maximized when it last closed, restored when it
// is first shown. What is read and written is the core's
// (core/placement/StoredPlacement.h); this side knows the window.
//
// The storage attaches itself to the window and needs no calls:
// - the first QEvent::Show restores, inside an event filter, so before the
//   window's own showEvent() and before the window system shows it;
// - a QEvent::Close is first handed to the window itself; only if the window
//   accepts it is the placement saved (the window's closeEvent() therefore
//   sees the event as non-spontaneous, and other event filters on the window
//   see it twice);
// - destroying the window saves, if it was restored and not saved since, so
//   a window destroyed before it was ever shown writes nothing.
//
// A stored rectangle that would leave the window out of reach on today's
// screens is fitted to them first (core/placement/PlacementFit.h); the next
// save writes the placement as shown.
//
// The stored rectangle is the frame's, and the frame is what is placed
// (QWidget::move() places the frame, setGeometry() the client area). Under
// X11 the frame's size is unknown until the window manager has framed the
// window; a window placed before that is sized once more (and a centred one
// centred once more) when the frame shows, so that the frame, not the client
// area, covers the saved rectangle.

#include "core/placement/PlacementRecord.h"
#include "core/placement/SettingsKey.h"
#include "ui/placement/PlacementGeometry.h"

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QEvent;

namespace ui {

class WindowPlacementStore final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowPlacementStore)

public:
    using KeyOpener = std::function<std::unique_ptr<core::SettingsKey>(const QString &keyName)>;
    using DisplayProbe = std::function<core::DisplayMetrics()>;

    // Becomes a child of `form`, which owns it from then on, and keeps the
    // placement under keyName. The two seams default to the per-user store
    // and the primary screen.
    explicit WindowPlacementStore(QWidget *form, QString keyName, KeyOpener openKey = core::openUserSettingsKey,
                                  DisplayProbe display = primaryDisplayMetrics);
    ~WindowPlacementStore() override;

    // Whether the first show centres the window on the primary screen when it
    // puts it nowhere else: a stored placement that is missing, unusable or
    // unreadable. Centring happens before a stored maximized or minimized
    // state is applied, so the window also restores to the centre.
    void setCentredByDefault(bool centred) { m_centredByDefault = centred; }

    // Whether the first show put the window where it was saved.
    bool placementApplied() const { return m_placementApplied; }
    bool isRestored() const { return m_restored; }
    bool isSaved() const { return m_saved; }

    // Both run by themselves at the moments above; a failure of the store is
    // shown in the default error box and ends only the restore or save.
    // The restore runs once in the window's life.
    void restore();
    void save();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A placement made while the window's frame was not known yet: a stored
    // rectangle, or else the centre of the screen.
    struct AwaitingFrame {
        bool centred = false;
        core::PlacementRect outer;
        QPoint workAreaOrigin;
    };

    void restoreFrom(core::SettingsKey &key);
    void saveTo(core::SettingsKey &key);
    void applyPlacement(const core::WindowPlacement &placement, const core::DisplayMetrics &display);
    void applyShowCommand(int showCommand);
    void placeByDefault();
    core::WindowPlacement currentPlacement(const core::DisplayMetrics &display) const;
    QMargins normalFrameMargins() const;
    bool closeThenSave(QEvent *event);
    void noteFrame();
    void fitToFrame();

    QPointer<QWidget> m_form;
    QString m_keyName;
    KeyOpener m_openKey;
    DisplayProbe m_display;

    bool m_restoreStarted = false;
    bool m_restored = false;
    bool m_saved = false;
    bool m_saveFailed = false;
    bool m_placementApplied = false;
    bool m_centredByDefault = false;
    bool m_closing = false;

    // What the window system would hold and Qt does not.
    core::PlacementPoint m_minPosition = core::UNSET_POSITION;
    int m_appliedFlags = 0;
    QMargins m_normalFrame;
    std::optional<AwaitingFrame> m_awaitingFrame;
};

} // namespace ui
