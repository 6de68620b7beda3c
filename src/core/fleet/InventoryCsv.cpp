/*
 * Turns units into CSV text, a header line and then one line per unit in the order given. Header
 * and rows are built apart, so both must name the same columns in the same order; both walk
 * SETTABLE_ITEMS for the middle ones.
 */
#include "core/fleet/InventoryCsv.h"

#include "core/fleet/InventoryRows.h"
#include "core/net/NetworkInterfaces.h"
#include "core/settings/SettingTable.h"
#include "core/settings/ValueText.h"
#include "core/text/SpreadsheetCell.h"

#include <QStringList>

namespace core {
namespace {

constexpr std::string_view CSV_LINE_END = "\r\n";

QString macText(const FleetUnit &unit)
{
    const auto mac = unit.mac();
    return mac ? QString::fromStdString(formatMac(*mac)) : QString();
}

QString headerText()
{
    QStringList names{QString::fromLatin1(itemKey(SettingItem::Mac)), QStringLiteral("address"),
                      QStringLiteral("interface"), QStringLiteral("name")};
    for (const SettingItem item : SETTABLE_ITEMS)
        names << QString::fromLatin1(itemKey(item));
    names << QStringLiteral("status");
    return names.join(u',');
}

// An item without an answer gives an empty cell, so the later columns stay in place.
QString answerText(const std::optional<ItemAnswer> &answer)
{
    return answer ? QString::fromLatin1(valueText(answer->value)) : QString();
}

} // namespace

std::string inventoryCsv(const std::vector<FleetUnit> &units)
{
    QString out = headerText() + QLatin1String(CSV_LINE_END);
    for (const FleetUnit &unit : units) {
        // MAC and address go in unguarded, the other cells through csvField(). The name is read as
        // Latin-1, one character per byte, so no byte is rejected.
        QStringList cells{macText(unit), QString::fromStdString(unit.address.text()),
                          csvField(QString::fromStdString(interfaceText(unit.interfaceIndex))),
                          csvField(QString::fromLatin1(unit.name.data(), qsizetype(unit.name.size())))};
        for (const SettingItem item : SETTABLE_ITEMS)
            cells << csvField(answerText(unit.answer(item)));
        cells << csvField(QString::fromStdString(statusText(unit)));
        out += cells.join(u',') + QLatin1String(CSV_LINE_END);
    }
    return out.toUtf8().toStdString();
}

} // namespace core
