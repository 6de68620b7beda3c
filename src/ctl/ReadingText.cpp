/*
 * Renders a reading of one unit as a table or a JSON object, and supplies the lists of items and
 * the heading that go with such output. Table and object both walk SHOWN_ITEMS, so an item that
 * did not answer keeps its row or key and shows the gap.
 */
#include "ctl/ReadingText.h"

#include "core/text/TerminalText.h"
#include "ctl/ItemText.h"
#include "ctl/TextTable.h"
#include "ctl/UnitAddress.h"

namespace ctl {

std::string readingTable(const Reading &reading)
{
    TextTable table;
    for (const SettingItem item : SHOWN_ITEMS) {
        std::string value;
        if (const auto &answer = reading.answer(item))
            appendValueText(value, *answer);
        else
            value = NO_ANSWER_TEXT;
        table.addRow({std::string(itemLabel(item)), value});
    }
    return table.text();
}

void writeReadingJson(JsonWriter &json, const Reading &reading)
{
    json.beginObject();
    for (const SettingItem item : SHOWN_ITEMS) {
        json.key(itemKey(item));
        if (const auto &answer = reading.answer(item))
            writeValueJson(json, *answer);
        else
            json.null();
    }
    json.endObject();
}

// An empty list gives [], not null.
void writeItemKeysJson(JsonWriter &json, std::span<const core::SettingItem> items)
{
    json.beginArray();
    for (const SettingItem item : items)
        json.string(itemKey(item));
    json.endArray();
}

std::string itemLabelsText(std::span<const core::SettingItem> items)
{
    std::string text;
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (index > 0)
            text += index + 1 == items.size() ? " and " : ", ";
        text += itemLabel(items[index]);
    }
    return text;
}

std::string unitHeading(core::Ipv4Address address, unsigned heardOn)
{
    const std::string start = "Unit " + address.text();
    // Interface indexes start at 1, so 0 is free to mean that no interface is known.
    if (heardOn == 0)
        return start + ", not heard on the discovery: the routing table chose the way";
    return start + ", heard on " + core::terminalUtf8(interfaceText(heardOn));
}

} // namespace ctl
