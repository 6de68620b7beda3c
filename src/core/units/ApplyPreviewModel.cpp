/*
 * Turns an apply plan into preview rows and serves them to a view as a read-only table.
 * previewRows joins each planned unit with its plan row's MAC and its unit's address, and the
 * model then owns these copies, so it needs neither the plan nor the inventory afterwards. Cell
 * texts are built anew at each request, from the row alone.
 */
#include "core/units/ApplyPreviewModel.h"

#include "core/text/TerminalText.h"

namespace core {
namespace {

// Host names come from the units and the edits: control characters show as
// escapes.
QString escapedText(const std::string &utf8)
{
    return QString::fromStdString(terminalUtf8(utf8));
}

PreviewRow previewRow(const PlannedUnit &planned, const std::vector<PlanRow> &rows,
                      const std::vector<FleetUnit> &inventory, std::size_t sendingPlace)
{
    // planRow and unit are unchecked indexes, so rows and inventory must be the very lists, in the
    // same order, that the plan was made from.
    PreviewRow row{sendingPlace, rows[planned.planRow].mac, std::nullopt, planned};
    if (planned.unit)
        row.address = inventory[*planned.unit].address;
    return row;
}

} // namespace

std::vector<PreviewRow> previewRows(const ApplyPlan &plan, const std::vector<PlanRow> &rows,
                                    const std::vector<FleetUnit> &inventory)
{
    // With an order of 4, 0, plan row 4 comes first with place 1 and plan row 0 second with place
    // 2. The order must hold exactly the rows for which toApply() is true: one missing from it
    // would not be shown, and one too many would be shown twice.
    std::vector<PreviewRow> shown;
    shown.reserve(plan.rows.size());
    // The units sent to first, in their order, then those left out.
    for (std::size_t place = 0; place < plan.order.size(); ++place)
        shown.push_back(previewRow(plan.rows[plan.order[place]], rows, inventory, place + 1));
    for (const PlannedUnit &planned : plan.rows)
        if (!planned.toApply())
            shown.push_back(previewRow(planned, rows, inventory, 0));
    return shown;
}

ApplyPreviewModel::ApplyPreviewModel(std::vector<PreviewRow> rows, QObject *parent)
    : QAbstractTableModel(parent)
    , m_rows(std::move(rows))
{
    // Counted once, since no method changes m_rows later.
    for (const PreviewRow &row : m_rows)
        m_sending += row.sendingPlace > 0 ? 1 : 0;
}

int ApplyPreviewModel::rowCount(const QModelIndex &parent) const
{
    // A cell has no children, so only the invalid root index has rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ApplyPreviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant ApplyPreviewModel::data(const QModelIndex &index, int role) const
{
    // Keeps a stale or foreign index from reaching the unchecked row access below.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    return text(m_rows[std::size_t(index.row())], index.column());
}

QString ApplyPreviewModel::text(const PreviewRow &row, int column) const
{
    const PlannedUnit &planned = row.planned;
    switch (column) {
    case ORDER: return row.sendingPlace > 0 ? QString::number(row.sendingPlace) : QString();
    case MAC: return QString::fromStdString(formatMac(row.mac));
    case ADDRESS: return row.address ? QString::fromStdString(row.address->text()) : QString();
    case CHANGES:
        // Without a unit found there are no values to compare, so the cell stays empty and the
        // note gives the reason.
        return planned.unit ? escapedText(changesText(planned.before, planned.after, planned.changes)) : QString();
    case NOTE: return planned.toApply() ? QStringLiteral("to be sent") : escapedText(planned.result.text());
    default: return {};
    }
}

QVariant ApplyPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ORDER: return QStringLiteral("Order");
    case MAC: return QStringLiteral("MAC");
    case ADDRESS: return QStringLiteral("Address");
    case CHANGES: return QStringLiteral("Changes");
    case NOTE: return QStringLiteral("Note");
    default: return {};
    }
}

} // namespace core
