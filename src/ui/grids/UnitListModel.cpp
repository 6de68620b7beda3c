/*
 * Presents a unit list it only reads as table rows, and keeps its own count of the rows announced
 * to views, apart from the list's size. unitListed raises that count once the list has grown, and
 * listCleared sets it anew; rowCount, holdsUnit and data all go by it. Cell texts and tooltips are
 * made from the list at each request.
 */
#include "ui/grids/UnitListModel.h"

#include "core/net/NetworkInterfaces.h"
#include "core/session/SharedAddress.h"
#include "core/session/UnitList.h"
#include "ui/widgets/PlainToolTip.h"

#include <algorithm>

namespace ui {
namespace {

// Made when asked, not when the row was listed: the answers counted since
// are in it too.
QVariant sharedAddressTip(const core::ListedUnit &unit)
{
    if (unit.answerCount < 2)
        return {};
    // Index 0 skips the name lookup and hands the note an empty name.
    const std::string interface = unit.interfaceIndex == 0 ? std::string() : core::interfaceName(unit.interfaceIndex);
    return plainToolTip(core::sharedAddressNote(unit.answerCount, unit.address, interface));
}

} // namespace

UnitListModel::UnitListModel(const core::UnitList &units, QObject *parent)
    : QAbstractTableModel(parent)
    , m_units(units)
{
}

int UnitListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shownRows + 1;
}

int UnitListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant UnitListModel::data(const QModelIndex &index, int role) const
{
    // The shown count changes only in unitListed and listCleared, so a list emptied before
    // listCleared runs is shorter than it; the size check keeps at() in range.
    if (!holdsUnit(index.row()) || std::size_t(index.row()) >= m_units.size())
        return {};
    const core::ListedUnit &unit = m_units.at(std::size_t(index.row()));
    if (role == Qt::ToolTipRole)
        return sharedAddressTip(unit);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case ADDRESS: return QString::fromStdString(unit.address.text());
    case SOURCE_PORT: return QString::number(unit.sourcePort);
    case LOCAL_PORT: return QString::number(unit.localPort);
    default: return {};
    }
}

QVariant UnitListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The captions above the list; a screen reader names the columns by them.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case ADDRESS: return QStringLiteral("IP");
    case SOURCE_PORT: return QStringLiteral("SRC-Port");
    case LOCAL_PORT: return QStringLiteral("DST-Port");
    default: return {};
    }
}

void UnitListModel::unitListed(std::size_t row)
{
    // row is an index: with 3 rows shown, row 4 gives 5 rows and inserts 3 to 4. A repeated or
    // earlier row adds nothing.
    const int rows = int(std::min(row + 1, m_units.size()));
    if (rows <= m_shownRows)
        return;
    // Before the empty row, which stays the last.
    beginInsertRows({}, m_shownRows, rows - 1);
    m_shownRows = rows;
    endInsertRows();
}

void UnitListModel::listCleared()
{
    beginResetModel();
    m_shownRows = int(m_units.size());
    endResetModel();
}

} // namespace ui
