#pragma once
// The units window's preview of applying its edits, as a table: the units to
// be sent their settings in the order they will be sent, then those left
// out, each with what changes on it and, for those left out, the reason.
// Each row keeps its values and makes its texts when a view asks for them,
// so that the preview of tens of thousands of units opens as fast as that
// of a few: a view asks only for the rows it shows.

#include "core/apply/ApplyPlanning.h"

#include <QAbstractTableModel>

#include <cstddef>
#include <optional>
#include <vector>

namespace core {

struct PreviewRow {
    std::size_t sendingPlace = 0; // from 1 in the order of sending; 0 when left out
    MacAddress mac{};             // the plan row's
    std::optional<Ipv4Address> address; // where its unit answered, when found
    PlannedUnit planned;
};

// A plan's rows in the order the preview shows them. Window-free and
// thread-free: made where the plan is made.
std::vector<PreviewRow> previewRows(const ApplyPlan &plan, const std::vector<PlanRow> &rows,
                                    const std::vector<FleetUnit> &inventory);

class ApplyPreviewModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { ORDER, MAC, ADDRESS, CHANGES, NOTE, COLUMN_COUNT };

    explicit ApplyPreviewModel(std::vector<PreviewRow> rows, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // The text shown, and the same as the tooltip, for a cell too narrow
    // for it.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    std::size_t sendingCount() const { return m_sending; }

private:
    QString text(const PreviewRow &row, int column) const;

    std::vector<PreviewRow> m_rows;
    std::size_t m_sending = 0;
};

} // namespace core
