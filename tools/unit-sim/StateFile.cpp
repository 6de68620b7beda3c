/*
 * Renders the units as plain text and puts that text on disk. writeStateFile() takes the whole
 * text from stateText(), writes it beside the target and renames it into place, so the target
 * itself is touched only by the last step.
 */
#include "StateFile.h"

#include "MessageText.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace unitsim {

std::string stateText(const std::vector<SimUnit> &units)
{
    std::string text = "units=" + std::to_string(units.size()) + '\n';
    for (const SimUnit &unit : units) {
        // Keys carry the unit's own number, not its index in the vector: the unit numbered 2 gives
        // unit2.name, unit2.address and so on.
        const std::string prefix = "unit" + std::to_string(unit.number) + '.';
        const auto add = [&](const char *key, const std::string &value) { text += prefix + key + '=' + value + '\n'; };
        add("name", escapedText(unit.name));
        add("address", dottedText(unit.address));
        add("silent", unit.silent ? "yes" : "no");
        add("dhcp", flagText(unit.settings.dhcp));
        add("ntp", flagText(unit.settings.ntp));
        add("hostname", escapedText(unit.settings.hostName));
        add("ip", dottedText(unit.settings.ip));
        add("netmask", dottedText(unit.settings.netmask));
        add("gateway", dottedText(unit.settings.gateway));
        add("ntp_server", dottedText(unit.settings.ntpServer));
        add("mac", macText(unit.mac));
    }
    return text;
}

void writeStateFile(const std::string &path, const std::vector<SimUnit> &units)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << stateText(units);
        // Closing flushes the buffered text, so a full disk shows in the stream's state before the
        // rename.
        file.close();
        if (!file)
            throw std::runtime_error("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0)
        throw std::runtime_error("cannot rename " + temporary + " to " + path);
}

} // namespace unitsim
