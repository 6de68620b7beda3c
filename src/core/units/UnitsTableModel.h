#pragma once
// Every unit of a reading of many units as a table, one row each, in the
// inventory's columns: what each answered, its status, how it compares with
// the previous reading of the session, the settings a person has edited but
// not applied yet, and what became of them when they were last applied. Units of the previous reading that did not answer this
// one stay, marked gone, until the next reading.
//
// Answers stream in while a reading runs; their rows change once per pass of
// the event loop, however many answered in it. Edits and results are kept by
// MAC: a unit without one cannot be edited, and a new reading keeps what was
// edited and what an apply run left.

#include "core/apply/RowResult.h"
#include "core/fleet/FleetUnit.h"
#include "core/plan/PlanReading.h"
#include "core/settings/SettingTable.h"
#include "core/units/SettingEdits.h"
#include "core/units/UnitNotes.h"

#include <QAbstractTableModel>

#include <cstddef>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace core {

class UnitsTableModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        MAC,
        ADDRESS,
        INTERFACE,
        NAME,
        FIRST_SETTING, // then a column for each item of SETTABLE_ITEMS, in its order
        STATUS = FIRST_SETTING + int(SETTABLE_ITEMS.size()),
        RESULT, // of the last apply run; its detail in the tooltip
        COLUMN_COUNT,
        // Settings' columns by name, for whoever points at one.
        DHCP = FIRST_SETTING + int(settableIndex(SettingItem::Dhcp)),
        NTP = FIRST_SETTING + int(settableIndex(SettingItem::Ntp)),
        HOST_NAME = FIRST_SETTING + int(settableIndex(SettingItem::HostName)),
        IP = FIRST_SETTING + int(settableIndex(SettingItem::Ip)),
        NETMASK = FIRST_SETTING + int(settableIndex(SettingItem::Netmask)),
        GATEWAY = FIRST_SETTING + int(settableIndex(SettingItem::Gateway)),
        NTP_SERVER = FIRST_SETTING + int(settableIndex(SettingItem::NtpServer)),
    };
    enum Role {
        // Addresses and MACs as numbers, flags as flags, the rest as shown;
        // a cell without a value after every one with.
        SortRole = Qt::UserRole + 1,
        EditedRole,     // bool: the cell shows an edit not applied yet
        MarkRole,       // int: the row's UnitMark
        StatusKindRole, // int: the row's StatusKind
    };

    explicit UnitsTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Takes a typed value (EditRole) under the settings dialog's rules; a
    // value equal to what the unit answered takes the edit back.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The setting a column shows; empty for the others.
    static std::optional<SettingItem> itemOf(int column);

    // A reading starts with these units, in its order, none answered yet:
    // row i is units[i] until readingFinished.
    void readingStarted(const std::vector<FleetUnit> &units);
    // Row row's unit as it stands after an answer.
    void unitUpdated(std::size_t row, const FleetUnit &unit);
    // Rows of the previous reading that did not answer this one are added,
    // marked gone; this reading becomes the previous one.
    void readingFinished();
    // Units of the last reading whose every item answered.
    std::size_t completeCount() const { return m_complete; }

    // The units the last reading found, in the inventory's order: what an
    // export writes.
    std::vector<FleetUnit> readUnits() const;
    // The same in the order they were read, for whoever puts them in order
    // elsewhere (a copy alone is quick, the order not).
    std::vector<FleetUnit> unitsAsRead() const;
    std::size_t readCount() const { return m_readRows; }

    bool hasEdits() const { return !m_edits.empty(); }
    // Per edited MAC, in MAC order, the settings changed; a value not
    // edited is left out, as in a plan.
    std::vector<PlanRow> editedSettings() const;
    // A plan's values become edits of the rows with their MACs; the MACs of
    // plan rows that match no unit of this reading are returned, in the
    // plan's order.
    std::vector<MacAddress> takePlan(const std::vector<PlanRow> &rows);
    void revertEdits();

    // What became of the unit's settings when they were last applied.
    void showResult(const MacAddress &mac, const RowResult &result);
    // The same for many units at once, with one change of rows.
    void showResults(const std::vector<std::pair<MacAddress, RowResult>> &results);
    void clearResults();

Q_SIGNALS:
    void editsChanged();

private:
    struct Row {
        FleetUnit unit;
        QString interface;
        UnitMark mark = UnitMark::None;
        FormerPlace former;
    };

    const Row &rowAt(const QModelIndex &index) const { return m_rows[std::size_t(index.row())]; }
    bool isEditable(const QModelIndex &index) const;
    std::optional<SettingValue> editOf(const Row &row, SettingItem item) const;
    std::optional<SettingValue> shownValue(const Row &row, SettingItem item) const;
    QVariant displayText(const Row &row, int column) const;
    QVariant sortValue(const Row &row, int column) const;
    QVariant toolTip(const Row &row, int column) const;
    const RowResult *resultOf(const Row &row) const;
    void markAgainstPrevious(Row &row) const;
    // An edit set, or taken back when value equals the unit's answer.
    void edit(const Row &row, SettingItem item, std::optional<SettingValue> value);
    void dropEditsEqualToAnswers();
    void showUpdatedRows();
    void emitAllChanged();

    std::vector<Row> m_rows;
    std::size_t m_readRows = 0; // the rows the last reading found; the gone ones follow
    std::map<MacAddress, Row> m_previous;
    bool m_hasPrevious = false; // the rows are compared with a previous reading
    bool m_finishedOnce = false;
    std::map<MacAddress, PlanRow> m_edits;
    std::map<MacAddress, RowResult> m_results;
    std::size_t m_complete = 0;
    // Rows updated since their change was last signalled.
    std::size_t m_firstUpdated = 0;
    std::size_t m_lastUpdated = 0;
    bool m_updatePending = false;
};

} // namespace core
