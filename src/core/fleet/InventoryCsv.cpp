#include "core/fleet/InventoryCsv.h"

#include "core/fleet/InventoryRows.h"
#include "core/net/NetworkInterfaces.h"
#include "core/settings/SettingTable.h"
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

} // namespace

QString plainValueText(const std::optional<ItemAnswer> &answer)
{
    if (!answer)
        return {};
    if (const bool *on = std::get_if<bool>(&answer->value))
        return *on ? QStringLiteral("on") : QStringLiteral("off");
    if (const Text8 *name = std::get_if<Text8>(&answer->value))
        return QString::fromLatin1(name->data(), qsizetype(name->size()));
    if (const Octets *address = std::get_if<Octets>(&answer->value))
        return QString::fromStdString(dottedText(*address));
    return {};
}

std::string inventoryCsv(const std::vector<FleetUnit> &units)
{
    QString out = QString::fromLatin1(INVENTORY_CSV_HEADER) + QLatin1String(CSV_LINE_END);
    for (const FleetUnit &unit : units) {
        QStringList cells{macText(unit), QString::fromStdString(unit.address.text()),
                          csvField(QString::fromStdString(interfaceText(unit.interfaceIndex))),
                          csvField(QString::fromLatin1(unit.name.data(), qsizetype(unit.name.size())))};
        for (const SettingItem item : SETTABLE_ITEMS)
            cells << csvField(plainValueText(unit.answer(item)));
        cells << csvField(QString::fromStdString(statusText(unit)));
        out += cells.join(u',') + QLatin1String(CSV_LINE_END);
    }
    return out.toUtf8().toStdString();
}

} // namespace core
