#pragma once
// The address field's texts are Qt strings; what they mean as addresses is the
// core's (core/message/Ipv4.h). These carry one to the other.

#include "core/message/Ipv4.h"

#include <QString>
#include <QStringView>

namespace ui {

inline constexpr QChar OCTET_SEPARATOR{core::OCTET_SEPARATOR};

quint8 octetFromText(QStringView part);
core::Octets octetsFromDotted(QStringView text);
QString dottedFromOctets(const core::Octets &octets);
bool isDottedNumbers(QStringView text);

} // namespace ui
