/*
 * Maps core::checkHostName's verdict to Acceptable or Invalid, never Intermediate, so faulty edits
 * are refused outright.
 */
#include "ui/widgets/HostNameValidator.h"

#include "core/settings/SettingValues.h"

namespace ui {

QValidator::State HostNameValidator::validate(QString &input, int &) const
{
    return core::checkHostName(input).fault == core::HostNameFault::None ? Acceptable : Invalid;
}

} // namespace ui
