#include "ui/grids/EventLogModel.h"

#include "core/log/EventLog.h"

#include <algorithm>
#include <limits>

namespace ui {
namespace {

// A view counts rows in an int, and one row stays for the empty last row.
int tableRows(std::size_t logRows)
{
    return int(std::min<std::size_t>(logRows, std::numeric_limits<int>::max() - 1));
}

} // namespace

EventLogModel::EventLogModel(const core::EventLog &log, QChar timeSeparator, QObject *parent)
    : QAbstractTableModel(parent)
    , m_log(log)
    , m_timeSeparator(timeSeparator)
{
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(SHOW_INTERVAL);
    connect(&m_showTimer, &QTimer::timeout, this, &EventLogModel::showAppendedRows);
}

int EventLogModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shownRows + 1;
}

int EventLogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

bool EventLogModel::holdsLogRow(int row) const
{
    return row >= 0 && row < m_shownRows && std::size_t(row) < m_log.size();
}

QVariant EventLogModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !holdsLogRow(index.row()) || index.column() < 0 || index.column() >= COLUMN_COUNT)
        return {};
    return core::logCellText(m_log.at(std::size_t(index.row())), core::LOG_COLUMNS[std::size_t(index.column())],
                             m_timeSeparator);
}

QVariant EventLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The captions above the log; a screen reader names the columns by them.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= COLUMN_COUNT)
        return QAbstractTableModel::headerData(section, orientation, role);
    return core::logColumnCaption(core::LOG_COLUMNS[std::size_t(section)]);
}

void EventLogModel::rowAppended()
{
    if (!m_showTimer.isActive())
        m_showTimer.start();
}

void EventLogModel::showAppendedRows()
{
    m_showTimer.stop();
    // A full log makes room for new rows by dropping its oldest block; the
    // rows the table shows move up by as many.
    const std::uint64_t discarded = m_log.discardedCount();
    if (discarded > m_discardedShown) {
        frontDiscarded(std::size_t(discarded - m_discardedShown));
        m_discardedShown = discarded;
    }
    const int rows = tableRows(m_log.size());
    if (rows <= m_shownRows)
        return;
    // Before the empty row, which stays the last.
    beginInsertRows({}, m_shownRows, rows - 1);
    m_shownRows = rows;
    endInsertRows();
    Q_EMIT appendedRowsShown();
}

void EventLogModel::frontDiscarded(std::size_t count)
{
    const int removed = int(std::min<std::size_t>(count, std::size_t(m_shownRows)));
    if (removed == 0)
        return;
    beginRemoveRows({}, 0, removed - 1);
    m_shownRows -= removed;
    endRemoveRows();
}

void EventLogModel::logCleared()
{
    beginResetModel();
    m_shownRows = tableRows(m_log.size());
    m_discardedShown = m_log.discardedCount();
    endResetModel();
}

} // namespace ui
