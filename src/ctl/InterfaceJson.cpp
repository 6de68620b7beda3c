/*
 * Writes a name made of bytes as a JSON member, and adds a second member with the bytes in hex
 * when they are not valid UTF-8. The members come either through a JsonWriter or as bare text with
 * its own colons and comma, so a change to the shape of one has to be made in the other too.
 */
#include "ctl/InterfaceJson.h"

#include "core/text/Utf8.h"
#include "ctl/TextEncoding.h"

#include <cstdint>
#include <span>

namespace ctl {
namespace {

constexpr std::string_view INTERFACE_KEY = "interface";
constexpr std::string_view HEX_KEY = "interface_hex";
constexpr std::string_view HEX_KEY_END = "_hex";

std::string hexText(std::string_view name)
{
    std::string hex;
    appendHexBytes(hex, std::span(reinterpret_cast<const std::uint8_t *>(name.data()), name.size()));
    return hex;
}

} // namespace

void writeInterfaceJson(JsonWriter &json, std::string_view name)
{
    if (name.empty()) {
        json.key(INTERFACE_KEY).null();
        return;
    }
    writeByteNameJson(json, INTERFACE_KEY, name);
}

void writeByteNameJson(JsonWriter &json, std::string_view key, std::string_view name)
{
    json.key(key).utf8String(name);
    // The hex keeps what U+FFFD loses; a key "path" gets "path_hex" beside it.
    if (!core::isValidUtf8(name))
        json.key(std::string(key) + std::string(HEX_KEY_END)).string(hexText(name));
}

std::string interfaceJsonMembers(std::string_view name)
{
    std::string out;
    appendJsonString(out, INTERFACE_KEY);
    out += ':';
    if (name.empty())
        return out + "null";
    appendJsonUtf8String(out, name);
    if (!core::isValidUtf8(name)) {
        out += ',';
        appendJsonString(out, HEX_KEY);
        out += ':';
        appendJsonString(out, hexText(name));
    }
    return out;
}

} // namespace ctl
