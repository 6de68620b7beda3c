#pragma once
// A host name as it is typed: a character the units cannot take (beyond
// Latin-1, or a control character) or one past HOST_NAME_TYPING_LIMIT is
// refused as it is typed, as the settings dialog's field refuses a
// thirteenth, rather than dropped at Return. The rule is the plan's and
// pellar-ctl's (core::checkHostName).

#include <QValidator>

namespace ui {

class HostNameValidator final : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;

    State validate(QString &input, int &position) const override;
};

} // namespace ui
