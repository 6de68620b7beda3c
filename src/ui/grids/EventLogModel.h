#pragma once
// The core's event log as a table: time, sender, port and message of each
// row, then one empty row. The texts are made from the log's 32-byte rows
// only for the cells asked for (those painted), and new rows are taken in
// at most once a screen refresh, however many arrived meanwhile: a view
// walks every row after each insertion it lays out and paints, which at a
// million rows costs as much as handling a thousand datagrams.

#include "core/log/LogColumns.h"

#include <QAbstractTableModel>
#include <QChar>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace core {
class EventLog;
}

namespace ui {

class EventLogModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds SHOW_INTERVAL{16};

    enum Column {
        TIME = int(core::LogColumn::Time),
        SENDER = int(core::LogColumn::Sender),
        PORT = int(core::LogColumn::Port),
        MESSAGE = int(core::LogColumn::Message),
        COLUMN_COUNT = int(core::LOG_COLUMNS.size())
    };

    // The time shows hours, minutes and seconds joined by timeSeparator.
    EventLogModel(const core::EventLog &log, QChar timeSeparator, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The log has grown: the new rows show within SHOW_INTERVAL, together
    // with every other row appended meanwhile.
    void rowAppended();
    // Takes in at once the rows the log holds and the table does not show yet.
    void showAppendedRows();
    // The log dropped its count oldest rows (showAppendedRows finds out
    // itself from the log's discarded count).
    void frontDiscarded(std::size_t count);
    // The log was emptied.
    void logCleared();

    // The log's row behind a table row; false for the trailing empty row.
    bool holdsLogRow(int row) const;

Q_SIGNALS:
    // Appended rows are in the table now.
    void appendedRowsShown();

private:
    const core::EventLog &m_log;
    QChar m_timeSeparator;
    int m_shownRows = 0;
    std::uint64_t m_discardedShown = 0; // of the log's discarded rows, those the table has let go
    QTimer m_showTimer;
};

} // namespace ui
