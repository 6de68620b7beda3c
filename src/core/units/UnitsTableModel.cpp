/*
 * Feeds the units table from three sources: the answers of a reading, a person's unapplied edits
 * and the results of applying them. A reading runs through readingStarted, which replaces the
 * rows, unitUpdated, which fills them in by position, and readingFinished, which appends the units
 * that went missing. Rows below m_readRows belong to the current reading; the ones after it are
 * copies from m_previous. Edits and results sit in maps keyed by MAC, outside the rows, so
 * replacing the rows leaves them alone, and data() joins them to a row when a cell is asked for.
 */
#include "core/units/UnitsTableModel.h"

#include "core/fleet/InventoryCsv.h"
#include "core/fleet/InventoryRows.h"
#include "core/net/NetworkInterfaces.h"
#include "core/settings/SettingTable.h"
#include "core/text/TerminalText.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <set>

namespace core {
namespace {

// Where a cell without a value sorts: after every number a value gives.
constexpr qulonglong NO_NUMBER = std::numeric_limits<qulonglong>::max();

// Packs the bytes with the first as the most significant, so numeric order equals byte order: a
// MAC ending in 01:02 with zeros before it gives 1 << 8 | 2 = 258. Six bytes fill 48 bits, which
// keeps the number below NO_NUMBER.
qulonglong macNumber(const MacAddress &mac)
{
    qulonglong number = 0;
    for (const std::uint8_t byte : mac)
        number = number << 8 | byte;
    return number;
}

qulonglong addressNumber(const Octets &octets)
{
    qulonglong number = 0;
    for (const std::uint8_t octet : octets)
        number = number << 8 | octet;
    return number;
}

} // namespace

UnitsTableModel::UnitsTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

std::optional<SettingItem> UnitsTableModel::itemOf(int column)
{
    // STATUS is the first column past the settings, so the index below stays inside
    // SETTABLE_ITEMS. FIRST_SETTING is 4, so column 5 gives SETTABLE_ITEMS[1].
    if (column < FIRST_SETTING || column >= STATUS)
        return std::nullopt;
    return SETTABLE_ITEMS[std::size_t(column - FIRST_SETTING)];
}

int UnitsTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no rows below them.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int UnitsTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant UnitsTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Setting columns are answered here, since the switch below names the fixed columns alone.
    if (const auto item = itemOf(section))
        return QString::fromLatin1(itemLabel(*item));
    switch (section) {
    case MAC: return QStringLiteral("MAC");
    case ADDRESS: return QStringLiteral("Address");
    case INTERFACE: return QStringLiteral("Interface");
    case NAME: return QStringLiteral("Name");
    case STATUS: return QStringLiteral("Status");
    case RESULT: return QStringLiteral("Result");
    default: return {};
    }
}

Qt::ItemFlags UnitsTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    // The index is tested first because isEditable reads the row without a bounds check.
    if (index.isValid() && isEditable(index))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool UnitsTableModel::isEditable(const QModelIndex &index) const
{
    // Needs a valid index. A gone row holds an old answer to which nothing can be applied, and a
    // unit without a MAC has no key to file an edit under.
    const Row &row = rowAt(index);
    return itemOf(index.column()) && row.mark != UnitMark::Gone && row.unit.mac();
}

QVariant UnitsTableModel::data(const QModelIndex &index, int role) const
{
    // checkIndex also holds the row and column against the current counts, which is what lets
    // rowAt index m_rows unchecked.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = rowAt(index);
    const auto item = itemOf(index.column());
    switch (role) {
    case Qt::DisplayRole: return displayText(row, index.column());
    case Qt::EditRole:
        if (item) {
            // A flag reaches the editor as a bool. Other settings, and a flag without a value, are
            // edited as their display text.
            const auto value = shownValue(row, *item);
            if (value && std::holds_alternative<bool>(*value))
                return std::get<bool>(*value);
        }
        return displayText(row, index.column());
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: return toolTip(row, index.column());
    case SortRole: return sortValue(row, index.column());
    case EditedRole: return item && editOf(row, *item).has_value();
    case MarkRole: return int(row.mark);
    case StatusKindRole: return int(statusKind(row.unit));
    default: return {};
    }
}

std::optional<SettingValue> UnitsTableModel::editOf(const Row &row, SettingItem item) const
{
    // Edits for a gone unit's MAC may still be in m_edits. They stay there unshown, and come back
    // into view when a later reading finds the MAC again.
    if (row.mark == UnitMark::Gone)
        return std::nullopt;
    const auto mac = row.unit.mac();
    if (!mac)
        return std::nullopt;
    const auto found = m_edits.find(*mac);
    return found == m_edits.end() ? std::nullopt : plannedValue(found->second, item);
}

std::optional<SettingValue> UnitsTableModel::shownValue(const Row &row, SettingItem item) const
{
    // An edit hides the answer here, so the cell's text, its sort key and its editor agree on one
    // value.
    if (auto edited = editOf(row, item))
        return edited;
    return answeredValue(row.unit.answer(item));
}

QVariant UnitsTableModel::displayText(const Row &row, int column) const
{
    if (const auto item = itemOf(column)) {
        const auto value = shownValue(row, *item);
        return value ? settingValueText(*value) : QString();
    }
    switch (column) {
    case MAC: {
        const auto mac = row.unit.mac();
        return mac ? QString::fromStdString(formatMac(*mac)) : QString();
    }
    case ADDRESS: return QString::fromStdString(row.unit.address.text());
    case INTERFACE: return row.interface;
    // Latin-1 turns each byte into one character, so a name that is not valid UTF-8 still shows
    // without losing bytes.
    case NAME: return QString::fromLatin1(row.unit.name.data(), qsizetype(row.unit.name.size()));
    case STATUS: {
        QString status = QString::fromStdString(statusText(row.unit));
        if (row.mark != UnitMark::None)
            status += QStringLiteral(", ") + markWord(row.mark);
        return status;
    }
    case RESULT: {
        const RowResult *result = resultOf(row);
        return result ? QString::fromLatin1(outcomeName(result->outcome)) : QString();
    }
    default: return {};
    }
}

const RowResult *UnitsTableModel::resultOf(const Row &row) const
{
    // The pointer leads into m_results. Adding results for other MACs leaves it valid, as std::map
    // does not move its entries; clearResults ends it.
    const auto mac = row.unit.mac();
    if (!mac)
        return nullptr;
    const auto found = m_results.find(*mac);
    return found == m_results.end() ? nullptr : &found->second;
}

QVariant UnitsTableModel::sortValue(const Row &row, int column) const
{
    if (column == MAC) {
        const auto mac = row.unit.mac();
        return mac ? macNumber(*mac) : NO_NUMBER;
    }
    if (column == ADDRESS)
        return qulonglong{row.unit.address.number()};
    if (const auto item = itemOf(column)) {
        // Sorting goes by the shown value, so an edited cell takes the place of its new value
        // before it is applied.
        const auto value = shownValue(row, *item);
        if (!value)
            return NO_NUMBER;
        if (const Octets *address = std::get_if<Octets>(&*value))
            return addressNumber(*address);
        // Off becomes 0 and on becomes 1, so flags sort off before on.
        if (const bool *on = std::get_if<bool>(&*value))
            return qulonglong{*on};
    }
    return displayText(row, column);
}

QVariant UnitsTableModel::toolTip(const Row &row, int column) const
{
    if (column == STATUS)
        return unitNoteText(row.unit, row.mark, row.former);
    if (column == RESULT) {
        // The detail quotes what units answered: their control characters
        // show as escapes.
        const RowResult *result = resultOf(row);
        return result ? QString::fromStdString(terminalUtf8(result->text())) : QString();
    }
    const auto item = itemOf(column);
    if (!item || !editOf(row, *item))
        return {};
    // Taken from the answer itself: shownValue would give back the edit, and the tooltip has to
    // tell what was there before it.
    const auto answered = answeredValue(row.unit.answer(*item));
    const QString before = answered ? settingValueText(*answered) : QStringLiteral("no answer");
    return QStringLiteral("Edited, not applied yet (read: %1). Revert takes every edit back.").arg(before);
}

void UnitsTableModel::readingStarted(const std::vector<FleetUnit> &units)
{
    beginResetModel();
    // The rows that went before are the previous reading now; gone rows
    // were no part of it.
    m_previous.clear();
    // The loop stops at m_readRows, and emplace keeps the first row when two units answered with
    // the same MAC.
    for (std::size_t i = 0; i < m_readRows; ++i)
        if (const auto mac = m_rows[i].unit.mac())
            m_previous.emplace(*mac, m_rows[i]);
    // Until one reading has finished there is nothing sound to compare with, and the units would
    // otherwise be marked new.
    m_hasPrevious = m_finishedOnce;
    m_rows.clear();
    m_complete = 0;
    // Naming an interface asks the kernel: once per interface, not per unit.
    std::map<unsigned, QString> interfaceNames;
    for (const FleetUnit &unit : units) {
        // The second member is true the first time an index turns up; later units on that
        // interface reuse the stored name.
        const auto name = interfaceNames.try_emplace(unit.interfaceIndex);
        if (name.second)
            name.first->second = QString::fromStdString(interfaceText(unit.interfaceIndex));
        Row row{unit, name.first->second, UnitMark::None, {}};
        // A unit handed over complete is counted here, because unitUpdated counts just the step
        // from incomplete to complete.
        if (!unit.incomplete())
            ++m_complete;
        markAgainstPrevious(row);
        m_rows.push_back(std::move(row));
    }
    m_readRows = m_rows.size();
    // A showUpdatedRows call queued for the old rows may still arrive. With the flag down it
    // returns without signalling.
    m_updatePending = false;
    endResetModel();
}

void UnitsTableModel::markAgainstPrevious(Row &row) const
{
    const auto mac = row.unit.mac();
    if (!m_hasPrevious || !mac) {
        row.mark = UnitMark::None;
        return;
    }
    const auto found = m_previous.find(*mac);
    if (found == m_previous.end()) {
        row.mark = UnitMark::New;
        return;
    }
    const FleetUnit &before = found->second.unit;
    const bool moved = before.address != row.unit.address || before.interfaceIndex != row.unit.interfaceIndex;
    row.mark = moved ? UnitMark::Moved : UnitMark::None;
    row.former = {before.address, found->second.interface};
}

void UnitsTableModel::unitUpdated(std::size_t row, const FleetUnit &unit)
{
    // Updates address rows by their position in the vector given to readingStarted; a position
    // past it would hit a gone row or none.
    if (row >= m_readRows)
        return;
    Row &shown = m_rows[row];
    const bool wasComplete = !shown.unit.incomplete();
    shown.unit = unit;
    // A complete unit that answers once more is not counted twice.
    if (!wasComplete && !unit.incomplete())
        ++m_complete;
    markAgainstPrevious(shown);
    // The first update queues one call and later ones widen its range: updates of rows 3, 9 and 5
    // end in a single signal for rows 3 to 9, with the unchanged rows between them included.
    if (!m_updatePending) {
        m_updatePending = true;
        m_firstUpdated = m_lastUpdated = row;
        QMetaObject::invokeMethod(this, &UnitsTableModel::showUpdatedRows, Qt::QueuedConnection);
    } else {
        m_firstUpdated = std::min(m_firstUpdated, row);
        m_lastUpdated = std::max(m_lastUpdated, row);
    }
}

void UnitsTableModel::showUpdatedRows()
{
    // readingFinished calls this directly, so the queued call can arrive later and find its work
    // done.
    if (!m_updatePending)
        return;
    m_updatePending = false;
    if (m_lastUpdated < m_rows.size())
        Q_EMIT dataChanged(index(int(m_firstUpdated), 0), index(int(m_lastUpdated), COLUMN_COUNT - 1));
}

void UnitsTableModel::readingFinished()
{
    // Signals the waiting changes before the table grows, so views learn of them ahead of the new
    // rows.
    showUpdatedRows();
    std::set<MacAddress> found;
    for (std::size_t i = 0; i < m_readRows; ++i)
        if (const auto mac = m_rows[i].unit.mac())
            found.insert(*mac);
    std::vector<Row> gone;
    // m_previous is ordered by MAC, so the gone rows are appended in MAC order.
    for (const auto &[mac, before] : m_previous) {
        if (found.contains(mac))
            continue;
        Row row = before;
        row.mark = UnitMark::Gone;
        gone.push_back(std::move(row));
    }
    if (!gone.empty()) {
        // Qt wants the inclusive last row, announced before m_rows grows: 10 rows and 3 gone units
        // give 10 to 12. m_readRows keeps its value, which leaves the gone rows out of exports and
        // of the next comparison.
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + gone.size() - 1));
        std::move(gone.begin(), gone.end(), std::back_inserter(m_rows));
        endInsertRows();
    }
    m_finishedOnce = true;
    // With the answers in, an edit that asks for what the unit now reports has nothing left to
    // apply.
    dropEditsEqualToAnswers();
}

std::vector<FleetUnit> UnitsTableModel::readUnits() const
{
    // Orders a copy; the rows themselves must keep the reading's order, because unitUpdated finds
    // them by position.
    return inventoryOrder(unitsAsRead());
}

std::vector<FleetUnit> UnitsTableModel::unitsAsRead() const
{
    std::vector<FleetUnit> units;
    units.reserve(m_readRows);
    for (std::size_t i = 0; i < m_readRows; ++i)
        units.push_back(m_rows[i].unit);
    return units;
}

bool UnitsTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // isEditable comes last because it reads the row that checkIndex has just confirmed. It also
    // proves that the column has a setting, which the dereference below relies on.
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid) || !isEditable(index))
        return false;
    const SettingItem item = *itemOf(index.column());
    const auto typed = typedSettingValue(item, value);
    // A refused value leaves an earlier edit of the cell as it was.
    if (!typed)
        return false;
    edit(rowAt(index), item, typed);
    Q_EMIT dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(COLUMN_COUNT - 1));
    Q_EMIT editsChanged();
    return true;
}

void UnitsTableModel::edit(const Row &row, SettingItem item, std::optional<SettingValue> value)
{
    // The row must have a MAC; callers check this first.
    const MacAddress mac = *row.unit.mac();
    // Asking for what the unit already answered means no edit: with DHCP read as on, typing off
    // stores an edit and typing on again removes it.
    if (value && value == answeredValue(row.unit.answer(item)))
        value.reset();
    const auto found = m_edits.find(mac);
    // Nothing to set and nothing to take back; going on would create an empty entry.
    if (!value && found == m_edits.end())
        return;
    PlanRow fresh;
    fresh.mac = mac;
    PlanRow &edits = found != m_edits.end() ? found->second : m_edits.emplace(mac, fresh).first->second;
    edits.setValue(item, value);
    // Entries without a value are erased, because hasEdits looks just at whether the map is empty.
    // The reference edits is dead after this.
    if (!edits.any())
        m_edits.erase(mac);
}

void UnitsTableModel::dropEditsEqualToAnswers()
{
    // Noted beforehand, since the loop may empty m_edits and the views must still hear of it.
    const bool had = hasEdits();
    for (std::size_t i = 0; i < m_readRows; ++i) {
        const Row &row = m_rows[i];
        const auto mac = row.unit.mac();
        if (!mac || !m_edits.contains(*mac))
            continue;
        // Passing an edit through edit() again drops it when it equals the answer and keeps it
        // otherwise. planned is a copy, so erasing the entry it came from does no harm.
        for (const SettingItem item : SETTABLE_ITEMS)
            if (const auto planned = editOf(row, item))
                edit(row, item, planned);
    }
    if (had) {
        emitAllChanged();
        Q_EMIT editsChanged();
    }
}

std::vector<PlanRow> UnitsTableModel::editedSettings() const
{
    std::vector<PlanRow> rows;
    for (const auto &[mac, edits] : m_edits)
        rows.push_back(edits);
    return rows;
}

std::vector<MacAddress> UnitsTableModel::takePlan(const std::vector<PlanRow> &rows)
{
    // Covers the current reading's rows, so a plan row for a gone unit counts as unmatched. Of two
    // rows with one MAC the first is used.
    std::map<MacAddress, std::size_t> rowByMac;
    for (std::size_t i = 0; i < m_readRows; ++i)
        if (const auto mac = m_rows[i].unit.mac())
            rowByMac.emplace(*mac, i);
    std::vector<MacAddress> unmatched;
    for (const PlanRow &planned : rows) {
        const auto found = rowByMac.find(planned.mac);
        if (found == rowByMac.end()) {
            unmatched.push_back(planned.mac);
            continue;
        }
        // A setting the plan leaves out keeps the edit it had; a planned value equal to the answer
        // removes the edit.
        for (const SettingItem item : SETTABLE_ITEMS)
            if (const auto value = plannedValue(planned, item))
                edit(m_rows[found->second], item, value);
    }
    emitAllChanged();
    Q_EMIT editsChanged();
    return unmatched;
}

void UnitsTableModel::revertEdits()
{
    m_edits.clear();
    emitAllChanged();
    Q_EMIT editsChanged();
}

void UnitsTableModel::showResult(const MacAddress &mac, const RowResult &result)
{
    // Stored even when no row has the MAC, so that the result shows once a reading finds the unit.
    m_results.insert_or_assign(mac, result);
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].unit.mac() == mac)
            Q_EMIT dataChanged(index(int(i), RESULT), index(int(i), RESULT));
}

void UnitsTableModel::showResults(const std::vector<std::pair<MacAddress, RowResult>> &results)
{
    // Stores the results first and signals the column once, which spares a search through the rows
    // for each result.
    for (const auto &[mac, result] : results)
        m_results.insert_or_assign(mac, result);
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, RESULT), index(int(m_rows.size()) - 1, RESULT));
}

void UnitsTableModel::clearResults()
{
    m_results.clear();
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, RESULT), index(int(m_rows.size()) - 1, RESULT));
}

void UnitsTableModel::emitAllChanged()
{
    // An empty table would give row -1 and with it an invalid index. Signalling changed data,
    // unlike a reset, lets views keep their selection.
    if (!m_rows.empty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, COLUMN_COUNT - 1));
}

} // namespace core
