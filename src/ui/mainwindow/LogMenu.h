#pragma once
// The event log's context menu: "Copy row" for the selected rows, or without
// a selection the row under the pointer, "Copy all" (the newest rows only of
// a very long log, and then it says so), "Save as CSV…", and, once received
// messages have been dropped or old rows discarded, how many. Ctrl+C in the
// log copies the selected rows, or all without a selection. The core makes
// the texts when an action runs; the menu only moves them to the clipboard
// or a file.

#include <QObject>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>

class QAction;
class QMenu;

namespace core {
class EventLog;
}

namespace ui {

class GridView;

class LogMenu final : public QObject
{
    Q_OBJECT

public:
    // Messages received but dropped before the log, read each time the menu opens.
    using DroppedCount = std::function<std::uint64_t()>;

    // Opens on the grid's context-menu requests; owned by the grid.
    LogMenu(GridView &grid, const core::EventLog &log, QChar timeSeparator, DroppedCount droppedCount);

    // For a point in the grid's viewport: "Copy row" copies the selected
    // rows, or without a selection the row under the point, as they are now;
    // it is disabled when there are none.
    void popup(QPoint at);

    // The actions behind the items.
    void copyRow();
    void copyAll();
    // Ctrl+C: the selected rows, or all without a selection.
    void copySelection();
    // Raises when the file cannot be written.
    void saveCsv();

    QMenu *menu = nullptr;
    QAction *copyRowAction = nullptr;
    QAction *copyAllAction = nullptr;
    QAction *saveCsvAction = nullptr;
    QAction *droppedAction = nullptr;
    QAction *discardedAction = nullptr;

private:
    // The counts and the copy's extent as they are now.
    void showCounts();
    // The selected log rows, one line each (no line end after the last);
    // empty without a selection.
    QString selectedRowsText() const;

    GridView &m_grid;
    const core::EventLog &m_log;
    QChar m_timeSeparator;
    DroppedCount m_droppedCount;
    QAction *m_countsSeparator = nullptr;
    // Made when the menu opened, so that the rows copied are those the user
    // saw even if the log is cleared meanwhile.
    QString m_rowText;
};

} // namespace ui
