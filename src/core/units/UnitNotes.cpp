/*
 * Words a unit's state for the units window: one status, one word for its mark, and a note with a
 * line for each thing to say. The status and the note ask the unit the same three questions, but
 * the status stops at the first that holds while the note tells them all. The mark, which compares
 * two readings, is worded apart from the status and closes the note.
 */
#include "core/units/UnitNotes.h"

#include "core/fleet/InventoryRows.h"
#include "core/settings/SettingTable.h"
#include "core/text/TerminalText.h"

#include <QStringList>

namespace core {
namespace {

// The interface's name is whatever someone chose: written as a terminal
// shows it, as the shared-address note writes it.
QString placeText(Ipv4Address address, const QString &interface)
{
    const QString dotted = QString::fromStdString(address.text());
    if (interface.isEmpty())
        return dotted;
    // Both texts go into one arg call, so that a "%1" inside an interface name is not taken for a
    // placeholder.
    return QStringLiteral("%1 on %2").arg(dotted, QString::fromStdString(terminalUtf8(interface.toStdString())));
}

QString itemLabels(const std::vector<SettingItem> &items)
{
    QStringList labels;
    for (const SettingItem item : items)
        labels << QString::fromLatin1(itemLabel(item));
    return labels.join(QStringLiteral(", "));
}

} // namespace

StatusKind statusKind(const FleetUnit &unit)
{
    // The order is the ranking: a unit with both a conflict and missing answers counts as
    // Conflict, since its answers cannot be tied to one unit.
    if (unit.conflict())
        return StatusKind::Conflict;
    if (unit.incomplete())
        return StatusKind::Incomplete;
    if (unit.foreignSubnet)
        return StatusKind::ForeignSubnet;
    return StatusKind::Ok;
}

QString markWord(UnitMark mark)
{
    switch (mark) {
    case UnitMark::None: return {};
    case UnitMark::New: return QStringLiteral("new");
    case UnitMark::Moved: return QStringLiteral("moved");
    case UnitMark::Gone: return QStringLiteral("gone");
    }
    return {};
}

QString unitNoteText(const FleetUnit &unit, UnitMark mark, const FormerPlace &former)
{
    QStringList notes;
    if (unit.conflict())
        notes << QStringLiteral("%1 units answered at this address on this interface: the settings shown came "
                                "from one of them, and which one is not known. Give each of them an address of its "
                                "own, one at a time, before changing them here.")
                     .arg(unit.discoveryAnswers);
    if (unit.incomplete()) {
        QString note = QStringLiteral("No answer for %1, asked twice. Read again; a unit that keeps leaving them "
                                      "unanswered needs a look.")
                           .arg(itemLabels(unansweredItems(unit)));
        // Added to the same line, because a missing MAC is one of the unanswered items listed
        // there.
        if (!unit.mac())
            note += QStringLiteral(" Without its MAC the unit cannot be changed here.");
        notes << note;
    }
    if (unit.foreignSubnet)
        notes << QStringLiteral("Its address is outside every subnet of the interface it answered on, so only "
                                "broadcasts reach it. Give it an IP, netmask and gateway of this network.");
    // Has to come before the mark's line, which would otherwise keep the list from being empty. A
    // new unit without troubles thus reads "Every setting answered." and then the line for New;
    // one in conflict gets the conflict's line instead.
    if (notes.isEmpty())
        notes << QStringLiteral("Every setting answered.");
    switch (mark) {
    case UnitMark::None: break;
    case UnitMark::New: notes << QStringLiteral("New: it did not answer the previous reading."); break;
    // former is read for this mark only, so for the others it may hold anything.
    case UnitMark::Moved:
        notes << QStringLiteral("Moved: the previous reading found it at %1.")
                     .arg(placeText(former.address, former.interface));
        break;
    case UnitMark::Gone:
        notes << QStringLiteral("Gone: it answered the previous reading, not this one; it may be off, unplugged or "
                                "out of reach. Shown greyed until the next reading.");
        break;
    }
    return notes.join(u'\n');
}

} // namespace core
