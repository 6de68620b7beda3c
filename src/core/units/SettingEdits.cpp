/*
 * Converts between a setting's value and the forms the units window handles: a plan row's entry, a
 * unit's answer, shown text and typed input. An empty optional means there is no value, which
 * differs from a flag that is off or an empty name. Callers must therefore test the optional
 * itself, not what it holds.
 */
#include "core/units/SettingEdits.h"

#include "core/settings/SettingValues.h"
#include "core/settings/ValueText.h"

#include <QVariant>

namespace core {

std::optional<SettingValue> plannedValue(const PlanRow &row, SettingItem item)
{
    return row.value(item);
}

std::optional<SettingValue> answeredValue(const std::optional<ItemAnswer> &answer)
{
    if (!answer || !isSettable(answer->item))
        return std::nullopt;
    return answer->value;
}

QString settingValueText(const SettingValue &value)
{
    const Text8 text = valueText(value);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

std::optional<SettingValue> typedSettingValue(SettingItem item, const QVariant &typed)
{
    switch (kindOf(item)) {
    case SettingKind::Flag:
        // A checkbox's bool is taken as it is, since its text would be "true" or "false", not on
        // or off.
        if (typed.typeId() == QMetaType::Bool)
            return typed.toBool();
        if (const auto on = onOffText(typed.toString().trimmed().toStdString()))
            return *on;
        return std::nullopt;
    case SettingKind::HostName: {
        const QString name = typed.toString();
        // Checked untrimmed and before the conversion, because toLatin1 replaces characters it
        // cannot hold instead of failing.
        if (checkHostName(name).fault != HostNameFault::None)
            return std::nullopt;
        return name.toLatin1().toStdString();
    }
    case SettingKind::Address:
        if (const auto address = strictDotted(typed.toString().trimmed().toStdString()))
            return *address;
        return std::nullopt;
    case SettingKind::Mac: break;
    }
    return std::nullopt;
}

} // namespace core
