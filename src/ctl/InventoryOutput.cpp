/*
 * Turns the units of an inventory into a text table or a JSON array, one row or object per unit in
 * the order given. Both take their setting columns from core::SETTABLE_ITEMS, so an item added
 * there shows up in both. A MAC, interface or setting that is missing reads as a dash in the table
 * and as null in JSON. Only the table escapes names for a terminal; in JSON that is left to the
 * writer.
 */
#include "ctl/InventoryOutput.h"

#include "core/fleet/InventoryRows.h"
#include "core/text/TerminalText.h"
#include "ctl/InterfaceJson.h"
#include "ctl/ItemText.h"
#include "ctl/JsonWriter.h"
#include "ctl/ReadingText.h"
#include "ctl/TextTable.h"
#include "ctl/UnitAddress.h"

#include <QString>

namespace ctl {
namespace {

using core::SettingItem;

// A cell whose item did not answer, for people.
constexpr std::string_view NO_VALUE = "-";

// Empty when the unit has no MAC; the callers turn that into a dash or null.
std::string macText(const core::FleetUnit &unit)
{
    const auto mac = unit.mac();
    return mac ? core::formatMac(*mac) : std::string();
}

std::string shownCell(const core::FleetUnit &unit, SettingItem item)
{
    const auto &answer = unit.answer(item);
    if (!answer)
        return std::string(NO_VALUE);
    std::string cell;
    appendValueText(cell, *answer);
    return cell;
}

} // namespace

std::string inventoryTable(const std::vector<core::FleetUnit> &units)
{
    TextTable table;
    std::vector<std::string> header{"MAC", "ADDRESS", "INTERFACE", "NAME"};
    for (const SettingItem item : core::SETTABLE_ITEMS) {
        QString label = QString::fromLatin1(itemLabel(item)).toUpper();
        // The label "Host name" becomes "HOST-NAME", so that the blanks inside a label do not look
        // like a gap between columns.
        header.push_back(label.replace(u' ', u'-').toStdString());
    }
    header.emplace_back("STATUS");
    table.addRow(std::move(header));
    for (const core::FleetUnit &unit : units) {
        const std::string mac = macText(unit);
        std::string interface;
        // Interface names are UTF-8 and unit names Latin-1, so each goes through its own escaping
        // function.
        core::appendTerminalUtf8(interface, interfaceText(unit.interfaceIndex));
        std::string name;
        core::appendTerminalLatin1(name, unit.name);
        // The cells follow the header by position alone: these four, then the settings, then the
        // status. A column added to one must go to the same place in the other.
        std::vector<std::string> row{mac.empty() ? std::string(NO_VALUE) : mac, unit.address.text(),
                                     interface.empty() ? std::string(NO_VALUE) : interface, name};
        for (const SettingItem item : core::SETTABLE_ITEMS)
            row.push_back(shownCell(unit, item));
        row.push_back(core::statusText(unit));
        table.addRow(std::move(row));
    }
    return table.text();
}

std::string inventoryJson(const std::vector<core::FleetUnit> &units)
{
    std::string out;
    JsonWriter json(out);
    json.beginArray();
    for (const core::FleetUnit &unit : units) {
        const std::string mac = macText(unit);
        json.beginObject().key("mac");
        mac.empty() ? json.null() : json.string(mac);
        json.key("address").string(unit.address.text());
        writeInterfaceJson(json, interfaceText(unit.interfaceIndex));
        json.key("name").string(unit.name);
        for (const SettingItem item : core::SETTABLE_ITEMS) {
            json.key(itemKey(item));
            if (const auto &answer = unit.answer(item))
                writeValueJson(json, *answer);
            else
                json.null();
        }
        json.key("status").string(core::statusText(unit));
        json.key("flags").beginArray();
        for (const std::string &flag : core::flagNames(unit))
            json.string(flag);
        json.endArray();
        json.key("discovery_answers").number(std::int64_t(unit.discoveryAnswers));
        json.key("unanswered");
        // This array is the value of the key just written, so nothing may come between the two
        // calls.
        writeItemKeysJson(json, core::unansweredItems(unit));
        json.endObject();
    }
    json.endArray();
    return out + '\n';
}

} // namespace ctl
