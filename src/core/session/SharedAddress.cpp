/*
 * Builds the note and the question about an address that several units share, both from one common
 * opening so that they word the count alike. Only the note can name the interface.
 */
#include "core/session/SharedAddress.h"

#include "core/text/TerminalText.h"

namespace core {
namespace {

QString answeredAt(std::size_t answers, Ipv4Address address)
{
    return QStringLiteral("%1 units answered at %2").arg(answers).arg(QString::fromStdString(address.text()));
}

} // namespace

QString sharedAddressNote(std::size_t answers, Ipv4Address address, std::string_view interfaceName)
{
    QString note = answeredAt(answers, address);
    // Escaping comes before the conversion to QString, so the raw name never enters the note.
    if (!interfaceName.empty())
        note += QStringLiteral(" on ") + QString::fromStdString(terminalUtf8(interfaceName));
    return note;
}

QString sharedAddressQuestion(std::size_t answers, Ipv4Address address)
{
    return answeredAt(answers, address)
           + QStringLiteral(". These settings would reach one of them, not necessarily the one read, or all of them. "
                            "Send anyway?");
}

} // namespace core
