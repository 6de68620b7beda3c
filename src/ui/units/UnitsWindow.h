#pragma once
// The units window: every unit's settings side by side, read at once, sorted,
// filtered and edited in place; the reading exported as an inventory file,
// a plan file taken in as edits; the edits applied after a preview, each
// unit's result in the table. Non-modal; the main window owns it and keeps
// it, hidden, for the session, so its placement and column widths stay until
// the program ends (nothing of it is stored).

#include "core/files/FileAccess.h"
#include "core/fleet/FleetReader.h"
#include "core/message/UnitMessage.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace core {
class PlanApplier;
class PreviewPlanner;
class UnitSession;
class UnitsTableModel;
} // namespace core

namespace ui {

class ApplyPreviewDialog;

class UnitsWindow final : public QWidget
{
    Q_OBJECT

public:
    // How long discovery answers are awaited before the units are read, as
    // pellar-ctl inventory waits by default.
    static constexpr std::chrono::milliseconds DISCOVERY_WAIT{1000};
    // A plan's problems, warnings or MACs without unit listed at most; a
    // count says the rest.
    static constexpr std::size_t SHOWN_NOTES = 20;

    // discover: the main window's discovery, which empties its unit list and
    // lets the answers refill it.
    UnitsWindow(core::UnitSession &session, std::function<void()> discover, QWidget *parent = nullptr);
    ~UnitsWindow() override;

    // "Read all": a discovery through every interface, then every unit that
    // answered it read at once. Ignored while a reading runs.
    void readAll();
    // "Cancel": what has answered so far stays. While applying, the run
    // stops before the next unit.
    void cancelReading();
    bool isReading() const { return m_reading; }
    // "Apply changes...": the edits planned against the last reading, away
    // from the UI thread, then shown in previewDialog; its "Apply" starts
    // sending them.
    void previewApplication();
    bool isPlanning() const;
    bool isApplying() const { return m_applying; }
    // "Revert": every edit not applied is taken back.
    void revertEdits();
    // "Export CSV...": the last reading as pellar-ctl inventory --csv writes it.
    void exportCsv();
    // "Import plan...": a plan file's values become edits.
    void importPlan();

    core::UnitsTableModel *model = nullptr;
    QSortFilterProxyModel *proxy = nullptr;
    QTableView *table = nullptr;
    QPushButton *readAllButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QProgressBar *progressBar = nullptr;
    QLineEdit *filterEdit = nullptr;
    QPushButton *revertButton = nullptr;
    QPushButton *importButton = nullptr;
    QPushButton *exportButton = nullptr;
    QPushButton *applyButton = nullptr;
    QLabel *noticeLabel = nullptr;
    // While the preview is open.
    QPointer<ApplyPreviewDialog> previewDialog;

Q_SIGNALS:
    void readingFinished();
    void applyingFinished();

private:
    void createControls();
    // The one place a conversation with the units begins, and the one place
    // it ends: whatever must hold the units for a reading goes here.
    void startReading();
    void endReading();
    void readDiscoveredUnits();
    void showProgress();
    void enableControls();
    void showPreview();
    void startApplying();
    void showRowResult(std::size_t row);
    void endApplying();
    // The columns from this one on fit what they show.
    void fitColumnsFrom(int column);
    void showEditState();

    core::UnitSession &m_session;
    std::function<void()> m_discover;
    core::FleetReader m_reader;
    QTimer m_discoveryWait;
    bool m_reading = false;
    bool m_unitsAsked = false; // past the discovery's wait
    bool m_columnsFitted = false;
    std::unique_ptr<core::PreviewPlanner> m_planner;
    // The last run, kept past its end: its plan is what the results show.
    std::unique_ptr<core::PlanApplier> m_applier;
    std::vector<core::MacAddress> m_planMacs; // by the plan's row
    bool m_applying = false;
    // The plan file taken in last, which an export must not overwrite.
    std::optional<core::FileIdentity> m_planIdentity;
};

} // namespace ui
