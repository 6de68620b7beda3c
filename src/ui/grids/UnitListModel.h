#pragma once
// The core's unit list as a table: address, source port and local port of
// each unit, then one empty row, where the list has always ended. A row where
// several units answered at one address says so in its tooltip.

#include <QAbstractTableModel>

#include <cstddef>

namespace core {
class UnitList;
}

namespace ui {

class UnitListModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ADDRESS, SOURCE_PORT, LOCAL_PORT, COLUMN_COUNT };

    explicit UnitListModel(const core::UnitList &units, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The list has grown up to and including row.
    void unitListed(std::size_t row);
    // The list was emptied.
    void listCleared();

    // Whether a row shows a unit (the trailing empty row does not).
    bool holdsUnit(int row) const { return row >= 0 && row < m_shownRows; }

private:
    const core::UnitList &m_units;
    int m_shownRows = 0;
};

} // namespace ui
