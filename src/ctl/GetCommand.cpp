/*
 * Resolves the address, finds the interface the unit is heard on, then reads its settings through
 * that interface. One UnitReader serves both steps, and the finished reading is printed in the
 * chosen format before the exit code is decided.
 */
#include "ctl/GetCommand.h"

#include "ctl/ExitCodes.h"
#include "ctl/Failure.h"
#include "ctl/InterfaceJson.h"
#include "ctl/ItemText.h"
#include "ctl/ReadingText.h"
#include "ctl/StandardOutput.h"
#include "ctl/UnitAddress.h"
#include "ctl/UnitReader.h"

namespace ctl {

int runGet(const Invocation &invocation, core::UnitSession &session)
{
    const core::Ipv4Address address = resolveUnitAddress(invocation.address);
    UnitReader reader(session);
    const unsigned heardOn = reader.hearingInterface(address);
    const Reading reading = reader.read(address, heardOn, invocation.wait);
    // Looks only at SHOWN_ITEMS, and serves the JSON alone; the table is made from the reading
    // itself.
    const std::vector<SettingItem> unanswered = reading.unanswered(SHOWN_ITEMS);

    if (invocation.format == OutputFormat::Json) {
        std::string out;
        JsonWriter json(out);
        json.beginObject().key("address").string(address.text());
        writeInterfaceJson(json, interfaceText(heardOn));
        json.key("settings");
        writeReadingJson(json, reading);
        json.key("unanswered");
        writeItemKeysJson(json, unanswered);
        json.endObject();
        writeStandardOutput(out + '\n');
    } else {
        writeStandardOutput(unitHeading(address, heardOn) + '\n' + readingTable(reading));
    }
    // One answered item is enough for EXIT_DONE. With none, the output above has been written
    // already, so a script still gets a complete JSON object along with EXIT_NO_ANSWER.
    if (reading.answeredCount() == 0) {
        complain("no answer from " + address.text() + " within " + std::to_string(invocation.wait.count())
                 + " ms of the last query");
        return EXIT_NO_ANSWER;
    }
    return EXIT_DONE;
}

} // namespace ctl
