#include "ctl/InventoryOutput.h"

#include "core/text/SpreadsheetCell.h"
#include "core/text/TerminalText.h"
#include "ctl/InterfaceJson.h"
#include "ctl/InventoryRows.h"
#include "ctl/ItemText.h"
#include "ctl/JsonWriter.h"
#include "ctl/ReadingText.h"
#include "ctl/TextTable.h"
#include "ctl/UnitAddress.h"

#include <QString>
#include <QStringList>

#include <array>

namespace ctl {
namespace {

using core::SettingItem;

// The settings' columns, in the header's order (the MAC is the row's key).
constexpr std::array<SettingItem, 7> SETTING_COLUMNS{SettingItem::Dhcp,     SettingItem::Ntp,     SettingItem::HostName,
                                                     SettingItem::Ip,       SettingItem::Netmask, SettingItem::Gateway,
                                                     SettingItem::NtpServer};
// A cell whose item did not answer, for people.
constexpr std::string_view NO_VALUE = "-";
constexpr std::string_view CSV_LINE_END = "\r\n";

std::string macText(const core::FleetUnit &unit)
{
    const auto mac = unit.mac();
    return mac ? core::formatMac(*mac) : std::string();
}

// on / off, the host name as it is, an address dotted; "" without an answer.
QString plainValue(const std::optional<core::ItemAnswer> &answer)
{
    if (!answer)
        return {};
    if (const bool *on = std::get_if<bool>(&answer->value))
        return *on ? QStringLiteral("on") : QStringLiteral("off");
    if (const core::Text8 *name = std::get_if<core::Text8>(&answer->value))
        return QString::fromLatin1(name->data(), qsizetype(name->size()));
    if (const core::Octets *address = std::get_if<core::Octets>(&answer->value))
        return QString::fromStdString(core::dottedText(*address));
    return {};
}

std::string shownCell(const core::FleetUnit &unit, SettingItem item)
{
    const auto &answer = unit.answer(item);
    if (!answer)
        return std::string(NO_VALUE);
    std::string cell;
    if (const core::Text8 *name = std::get_if<core::Text8>(&answer->value)) {
        cell += '"';
        core::appendTerminalLatin1(cell, *name);
        cell += '"';
    } else {
        appendValueText(cell, *answer);
    }
    return cell;
}

} // namespace

std::string inventoryTable(const std::vector<core::FleetUnit> &units)
{
    TextTable table;
    std::vector<std::string> header{"MAC", "ADDRESS", "INTERFACE", "NAME"};
    for (const SettingItem item : SETTING_COLUMNS) {
        QString label = QString::fromLatin1(itemLabel(item)).toUpper();
        header.push_back(label.replace(u' ', u'-').toStdString());
    }
    header.emplace_back("STATUS");
    table.addRow(std::move(header));
    for (const core::FleetUnit &unit : units) {
        const std::string mac = macText(unit);
        std::string interface;
        core::appendTerminalUtf8(interface, interfaceText(unit.interfaceIndex));
        std::string name;
        core::appendTerminalLatin1(name, unit.name);
        std::vector<std::string> row{mac.empty() ? std::string(NO_VALUE) : mac, unit.address.text(),
                                     interface.empty() ? std::string(NO_VALUE) : interface, name};
        for (const SettingItem item : SETTING_COLUMNS)
            row.push_back(shownCell(unit, item));
        row.push_back(statusText(unit));
        table.addRow(std::move(row));
    }
    return table.text();
}

std::string inventoryCsv(const std::vector<core::FleetUnit> &units)
{
    QString out = QString::fromLatin1(INVENTORY_CSV_HEADER) + QLatin1String(CSV_LINE_END);
    for (const core::FleetUnit &unit : units) {
        QStringList cells{QString::fromStdString(macText(unit)), QString::fromStdString(unit.address.text()),
                          core::csvField(QString::fromStdString(interfaceText(unit.interfaceIndex))),
                          core::csvField(QString::fromLatin1(unit.name.data(), qsizetype(unit.name.size())))};
        for (const SettingItem item : SETTING_COLUMNS)
            cells << core::csvField(plainValue(unit.answer(item)));
        cells << core::csvField(QString::fromStdString(statusText(unit)));
        out += cells.join(u',') + QLatin1String(CSV_LINE_END);
    }
    return out.toUtf8().toStdString();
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
        for (const SettingItem item : SETTING_COLUMNS) {
            json.key(itemKey(item));
            if (const auto &answer = unit.answer(item))
                writeValueJson(json, *answer);
            else
                json.null();
        }
        json.key("status").string(statusText(unit));
        json.key("flags").beginArray();
        for (const std::string &flag : flagNames(unit))
            json.string(flag);
        json.endArray();
        json.key("discovery_answers").number(std::int64_t(unit.discoveryAnswers));
        json.key("unanswered");
        writeItemKeysJson(json, unansweredItems(unit));
        json.endObject();
    }
    json.endArray();
    return out + '\n';
}

} // namespace ctl
