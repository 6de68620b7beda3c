#include "core/units/SettingEdits.h"

#include "core/settings/SettingValues.h"

#include <QVariant>

namespace core {

std::optional<SettingValue> plannedValue(const PlanRow &row, SettingItem item)
{
    return row.value(item);
}

std::optional<SettingValue> answeredValue(const std::optional<ItemAnswer> &answer)
{
    if (!answer)
        return std::nullopt;
    if (const bool *on = std::get_if<bool>(&answer->value))
        return *on;
    if (const Text8 *name = std::get_if<Text8>(&answer->value))
        return *name;
    if (const Octets *address = std::get_if<Octets>(&answer->value))
        return *address;
    return std::nullopt;
}

QString settingValueText(const SettingValue &value)
{
    if (const bool *on = std::get_if<bool>(&value))
        return *on ? QStringLiteral("on") : QStringLiteral("off");
    if (const Text8 *name = std::get_if<Text8>(&value))
        return QString::fromLatin1(name->data(), qsizetype(name->size()));
    return QString::fromStdString(dottedText(std::get<Octets>(value)));
}

std::optional<SettingValue> typedSettingValue(SettingItem item, const QVariant &typed)
{
    switch (item) {
    case SettingItem::Dhcp:
    case SettingItem::Ntp:
        if (typed.typeId() == QMetaType::Bool)
            return typed.toBool();
        if (const auto on = onOffText(typed.toString().trimmed().toStdString()))
            return *on;
        return std::nullopt;
    case SettingItem::HostName: {
        const QString name = typed.toString();
        if (checkHostName(name).fault != HostNameFault::None)
            return std::nullopt;
        return name.toLatin1().toStdString();
    }
    case SettingItem::Ip:
    case SettingItem::Netmask:
    case SettingItem::Gateway:
    case SettingItem::NtpServer:
        if (const auto address = strictDotted(typed.toString().trimmed().toStdString()))
            return *address;
        return std::nullopt;
    case SettingItem::Mac: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace core
