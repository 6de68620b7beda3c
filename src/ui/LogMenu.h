#pragma once
// The event log's context menu: "Copy row" for the row under the pointer,
// "Copy all" (Ctrl+C too, while the log has the focus; the newest rows only
// of a very long log, and then it says so), "Save as CSV…", and, once
// received messages have been dropped or old rows discarded, how many. The
// core makes the texts when an action runs; the menu only moves them to the
// clipboard or a file.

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

class TextGrid;

class LogMenu final : public QObject
{
    Q_OBJECT

public:
    // Messages received but dropped before the log, read each time the menu opens.
    using DroppedCount = std::function<std::uint64_t()>;

    // Opens on the grid's context-menu requests; owned by the grid.
    LogMenu(TextGrid &grid, const core::EventLog &log, QChar timeSeparator, DroppedCount droppedCount);

    // For a point in the grid's viewport: "Copy row" copies the row under
    // it as it is now, or is disabled when no row is there.
    void popup(QPoint at);

    // The actions behind the items.
    void copyRow();
    void copyAll();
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

    TextGrid &m_grid;
    const core::EventLog &m_log;
    QChar m_timeSeparator;
    DroppedCount m_droppedCount;
    QAction *m_countsSeparator = nullptr;
    // Made when the menu opened, so that the row copied is the one the user
    // pointed at even if the log is cleared meanwhile.
    QString m_rowText;
};

} // namespace ui
