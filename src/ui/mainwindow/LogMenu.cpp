#include "ui/mainwindow/LogMenu.h"

#include "core/files/FileTarget.h"
#include "core/log/DiscardedRows.h"
#include "core/log/EventLog.h"
#include "core/log/LogExport.h"
#include "core/net/DroppedDatagrams.h"
#include "ui/files/SavePathPrompt.h"
#include "ui/grids/GridView.h"
#include "ui/shell/ErrorBox.h"
#include "ui/widgets/EscapedText.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QStringList>
#include <QTimeZone>

#include <set>
#include <stdexcept>

namespace ui {
namespace {

const QString COPY_ALL_TEXT = QStringLiteral("Copy all");
const QString SAVE_TITLE = QStringLiteral("Save the event log as CSV");
const QString CSV_FILTER = QStringLiteral("CSV files (*.csv);;All files (*)");
// A name with the time in it, so that a second save does not offer to
// overwrite the first.
const QString SUGGESTED_NAME = QStringLiteral("'pellar-udp-log-'yyyyMMdd-HHmmss'.csv'");

QAction *addAction(QMenu *menu, const char *name, const QString &text)
{
    QAction *action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

LogMenu::LogMenu(GridView &grid, const core::EventLog &log, QChar timeSeparator, DroppedCount droppedCount)
    : QObject(&grid)
    , m_grid(grid)
    , m_log(log)
    , m_timeSeparator(timeSeparator)
    , m_droppedCount(std::move(droppedCount))
{
    menu = new QMenu(&grid);
    menu->setObjectName(QStringLiteral("eventLogMenu"));
    copyRowAction = addAction(menu, "copyLogRowAction", QStringLiteral("Copy row"));
    copyAllAction = addAction(menu, "copyLogAction", COPY_ALL_TEXT);
    saveCsvAction = addAction(menu, "saveLogCsvAction", QStringLiteral("Save as CSV…"));
    m_countsSeparator = menu->addSeparator();
    droppedAction = addAction(menu, "droppedMessagesAction", QString());
    droppedAction->setEnabled(false);
    discardedAction = addAction(menu, "discardedRowsAction", QString());
    discardedAction->setEnabled(false);
    showCounts();

    // The menu names Ctrl+C beside "Copy all"; the key itself reaches the
    // grid, which asks for a copy of the selection (all without one).
    copyAllAction->setShortcut(QKeySequence::Copy);
    copyAllAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    grid.addAction(copyAllAction);
    connect(&grid, &GridView::copyRequested, this, [this] { runHandler([this] { copySelection(); }); });

    connect(copyRowAction, &QAction::triggered, this, [this] { runHandler([this] { copyRow(); }); });
    connect(copyAllAction, &QAction::triggered, this, [this] { runHandler([this] { copyAll(); }); });
    connect(saveCsvAction, &QAction::triggered, this, [this] { runHandler([this] { saveCsv(); }); });
    connect(&grid, &GridView::contextMenuRequested, this, [this](QPoint at) { runHandler([&] { popup(at); }); });
}

void LogMenu::popup(QPoint at)
{
    // The row at the pointer's height: the strip right of the last column
    // belongs to the row as well.
    const int row = m_grid.rowAt(at.y());
    const bool onRow = row >= 0 && std::size_t(row) < m_log.size();
    m_rowText = selectedRowsText();
    if (m_rowText.isEmpty() && onRow)
        m_rowText = core::tabSeparatedRow(m_log.at(std::size_t(row)), m_timeSeparator);
    copyRowAction->setEnabled(!m_rowText.isEmpty());
    showCounts();
    menu->popup(m_grid.viewport()->mapToGlobal(at));
}

void LogMenu::showCounts()
{
    copyAllAction->setText(m_log.size() <= core::COPY_ROW_LIMIT
                               ? COPY_ALL_TEXT
                               : QStringLiteral("Copy the newest %1 rows").arg(core::COPY_ROW_LIMIT));
    const std::uint64_t dropped = m_droppedCount ? m_droppedCount() : 0;
    const std::uint64_t discarded = m_log.discardedCount();
    droppedAction->setText(core::droppedMessagesText(dropped));
    droppedAction->setVisible(dropped != 0);
    discardedAction->setText(core::discardedRowsText(discarded));
    discardedAction->setVisible(discarded != 0);
    m_countsSeparator->setVisible(dropped != 0 || discarded != 0);
}

void LogMenu::copyRow()
{
    if (!m_rowText.isEmpty())
        QGuiApplication::clipboard()->setText(m_rowText);
}

void LogMenu::copyAll()
{
    QGuiApplication::clipboard()->setText(core::tabSeparatedLog(m_log, m_timeSeparator));
}

void LogMenu::copySelection()
{
    const QString selected = selectedRowsText();
    if (selected.isEmpty())
        copyAll();
    else
        QGuiApplication::clipboard()->setText(selected);
}

QString LogMenu::selectedRowsText() const
{
    const QItemSelectionModel *selection = m_grid.selectionModel();
    if (!selection)
        return {};
    // Rows in order, each once, however the cells were selected; like "Copy
    // all", at most COPY_ROW_LIMIT of them, taken from the last selected
    // range backwards (Ctrl+A on a full log would otherwise make one string
    // of millions of rows).
    std::set<std::size_t> rows;
    const QItemSelection ranges = selection->selection();
    for (auto range = ranges.crbegin(); range != ranges.crend(); ++range)
        for (int row = range->bottom(); row >= range->top() && rows.size() < core::COPY_ROW_LIMIT; --row)
            if (row >= 0 && std::size_t(row) < m_log.size())
                rows.insert(std::size_t(row));
    QStringList lines;
    for (const std::size_t row : rows)
        lines << core::tabSeparatedRow(m_log.at(row), m_timeSeparator);
    return lines.join(u'\n');
}

void LogMenu::saveCsv()
{
    const QString suggested = QDir::home().filePath(QDateTime::currentDateTime().toString(SUGGESTED_NAME));
    const QString path = askSavePath(m_grid.window(), SAVE_TITLE, suggested, CSV_FILTER);
    if (path.isEmpty())
        return;
    core::FileTarget file(path);
    // The rows are written as the log holds them once the dialog has closed,
    // including any that arrived while it was open.
    if (!file.isOpen() || !core::writeCsvLog(m_log, QTimeZone::systemTimeZone(), file.device()) || !file.commit())
        throw std::runtime_error(QStringLiteral("The log could not be saved to %1: %2")
                                     .arg(escapedText(path), file.errorString())
                                     .toStdString());
}

} // namespace ui
