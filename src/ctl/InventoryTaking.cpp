#include "ctl/InventoryTaking.h"

#include "core/fleet/FleetReader.h"
#include "core/fleet/InventoryRows.h"
#include "core/session/UnitSession.h"
#include "core/text/TerminalText.h"
#include "ctl/EventWait.h"
#include "ctl/UnitAddress.h"

namespace ctl {
namespace {

// A bound the reading never reaches: it ends itself after two rounds of
// eight pauses and a wait, however many units there are.
constexpr std::chrono::seconds READING_LIMIT{60};

} // namespace

std::string unitPlaceText(const core::FleetUnit &unit)
{
    std::string text = unit.address.text();
    const std::string interface = interfaceText(unit.interfaceIndex);
    if (!interface.empty()) {
        text += " on ";
        core::appendTerminalUtf8(text, interface);
    }
    return text;
}

Inventory takeInventory(core::UnitSession &session, std::chrono::milliseconds wait)
{
    Inventory inventory;
    session.openDeliveries();
    inventory.discoverySent = std::chrono::steady_clock::now();
    session.discoverUnits();
    EventWait().run(wait);

    core::FleetReader reader(session);
    EventWait reading;
    QObject::connect(&reader, &core::FleetReader::finished, [&reading] { reading.finish(); });
    reader.start();
    reading.run(READING_LIMIT);
    inventory.units = core::inventoryOrder(reader.units());
    inventory.lastAnswer = reader.lastAnswerTime();
    inventory.retries = reader.retries();
    return inventory;
}

} // namespace ctl
