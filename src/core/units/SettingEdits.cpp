#include "core/units/SettingEdits.h"

#include "core/settings/SettingValues.h"

#include <QVariant>

namespace core {
namespace {

template<typename T> std::optional<SettingValue> widened(const std::optional<T> &value)
{
    return value ? std::optional<SettingValue>(*value) : std::nullopt;
}

template<typename T> void narrowInto(std::optional<T> &field, const std::optional<SettingValue> &value)
{
    if (value && std::holds_alternative<T>(*value))
        field = std::get<T>(*value);
    else
        field.reset();
}

} // namespace

std::optional<SettingValue> plannedValue(const PlanRow &row, SettingItem item)
{
    switch (item) {
    case SettingItem::Dhcp: return widened(row.dhcp);
    case SettingItem::Ntp: return widened(row.ntp);
    case SettingItem::HostName: return widened(row.hostName);
    case SettingItem::Ip: return widened(row.ip);
    case SettingItem::Netmask: return widened(row.netmask);
    case SettingItem::Gateway: return widened(row.gateway);
    case SettingItem::NtpServer: return widened(row.ntpServer);
    case SettingItem::Mac: return std::nullopt;
    }
    return std::nullopt;
}

void setPlannedValue(PlanRow &row, SettingItem item, std::optional<SettingValue> value)
{
    switch (item) {
    case SettingItem::Dhcp: narrowInto(row.dhcp, value); break;
    case SettingItem::Ntp: narrowInto(row.ntp, value); break;
    case SettingItem::HostName: narrowInto(row.hostName, value); break;
    case SettingItem::Ip: narrowInto(row.ip, value); break;
    case SettingItem::Netmask: narrowInto(row.netmask, value); break;
    case SettingItem::Gateway: narrowInto(row.gateway, value); break;
    case SettingItem::NtpServer: narrowInto(row.ntpServer, value); break;
    case SettingItem::Mac: break;
    }
}

bool plansNothing(const PlanRow &row)
{
    return !row.dhcp && !row.ntp && !row.hostName && !row.ip && !row.netmask && !row.gateway && !row.ntpServer;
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
