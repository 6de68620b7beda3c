#pragma once
// The main window: the unit list on the left, the event log on the right and
// three buttons above them. It shows what the session holds and passes the
// user's clicks to it; the settings dialog it owns does the rest.

#include "core/session/UnitList.h"

#include <QWidget>

#include <cstddef>
#include <optional>

class QLabel;
class QPushButton;

namespace core {
class UnitSession;
}

namespace ui {

class Anchors;
class EventLogModel;
class GridView;
class LogMenu;
class SilentDiscoveryNotice;
class UnitListMenu;
class UnitListModel;
class UnitSettingsDialog;
class UnitsWindow;
class WindowPlacementStore;

class MainWindow final : public QWidget
{
    Q_OBJECT

public:
    // Client size as designed, at 96 pixels per inch.
    static constexpr QSize DESIGN_CLIENT_SIZE{708, 328};

    // Makes the controls; the placement is restored at the first show and
    // saved on close.
    explicit MainWindow(core::UnitSession &session, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Made when first asked for (a pick, "Setup Unit"): making its controls
    // took a third of the start-up before the first paint, and a run that
    // only watches the log never opens it.
    UnitSettingsDialog &settingsDialog();
    // Made at its first opening, then kept, hidden when closed, for the
    // session.
    UnitsWindow &unitsWindow();

    // "Broadcast for TORVIK": a discovery from a new socket; the list starts
    // over and "Setup Unit" waits for the next pick.
    void discoverUnits();
    // The same for the units window's reading: a unit picked before that
    // answers again is picked again, so that "Setup Unit" still reaches it.
    void rediscoverUnits();
    // "clear Log".
    void clearLog();
    // A click on the unit list, with either button: a listed unit becomes
    // the settings' target.
    void pickUnit(QPoint at);
    // The same for a row, as the keys that move the current cell pick it.
    void pickUnitRow(int row);
    // "Setup Unit": the settings dialog, modally; nothing while anything else
    // holds the session's conversation, which also disables "Setup Unit".
    void openSettings();
    // Ctrl+U or "All units..." in the unit list's menu: the units window,
    // which reads every unit when it opens.
    void openUnitsWindow();

    QPushButton *broadcastButton = nullptr;
    QPushButton *setupUnitButton = nullptr;
    QPushButton *clearLogButton = nullptr;
    GridView *unitList = nullptr;
    GridView *eventLog = nullptr;
    UnitListModel *unitListModel = nullptr;
    EventLogModel *eventLogModel = nullptr;
    UnitListMenu *unitListMenu = nullptr;
    LogMenu *logMenu = nullptr;
    WindowPlacementStore *placementStore = nullptr;
    SilentDiscoveryNotice *silentDiscoveryNotice = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void createControls();
    QLabel *makeCaptionLabel(const char *name, const QString &text, int left, int top);
    // Run at every show: both lists start empty, with nothing selected.
    void resetOnShow();
    // The message column takes the width the other three leave.
    void fitMessageColumn();
    void showListedUnit(std::size_t row);
    void showAppendedLogRows();
    // Return in the unit list: what "Setup Unit" does, once a unit is picked.
    void setupPickedUnit();
    // "Setup Unit" is there once a unit is picked, unless the conversation
    // with the units is someone else's.
    void enableSetupUnit();

    core::UnitSession &m_session;
    UnitSettingsDialog *m_settingsDialog = nullptr;
    UnitsWindow *m_unitsWindow = nullptr;
    // The unit picked last, while a pick holds.
    std::optional<core::ListedUnit> m_picked;
    // Picked before a discovery, until it answers again.
    std::optional<core::ListedUnit> m_repick;
    Anchors *m_anchors = nullptr;
};

} // namespace ui
