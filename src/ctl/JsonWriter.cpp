/*
 * Appends a JSON document to the caller's string and checks its structure on the way. Values go
 * through beforeValue(), which either fills the place a key has opened or puts in the comma, while
 * begin() and end() move m_depth through the flags kept per level. A call that breaks the
 * structure throws before it appends anything, but what earlier calls wrote stays in the string.
 */
#include "ctl/JsonWriter.h"

#include "ctl/TextEncoding.h"

#include <charconv>
#include <stdexcept>

namespace ctl {
namespace {

[[noreturn]] void misuse(const char *what)
{
    throw std::logic_error(std::string("JsonWriter: ") + what);
}

} // namespace

void JsonWriter::separate()
{
    if (m_hasMember[m_depth])
        m_out += ',';
    m_hasMember[m_depth] = true;
}

void JsonWriter::beforeValue()
{
    // The comma went in before the key, so its value must not add another. This test comes first
    // because an object takes a value only here.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_isObject[m_depth])
        misuse("a value in an object without its key");
    if (m_depth == 0 && m_hasMember[0])
        misuse("a second value after the document's");
    separate();
}

void JsonWriter::begin(bool isObject)
{
    // Tested before beforeValue(), which could already write a comma. The flag arrays have
    // MAX_DEPTH + 1 places, so a depth of 8 is the last that fits.
    if (m_depth == MAX_DEPTH)
        misuse("nested deeper than MAX_DEPTH");
    beforeValue();
    m_out += isObject ? '{' : '[';
    ++m_depth;
    // An earlier sibling at this depth may have left its flags behind; without the reset, the
    // second array in [[1],[2]] would open with a comma.
    m_hasMember[m_depth] = false;
    m_isObject[m_depth] = isObject;
}

void JsonWriter::end(bool isObject)
{
    if (m_depth == 0 || m_isObject[m_depth] != isObject)
        misuse(isObject ? "an object's end without its beginning" : "an array's end without its beginning");
    if (m_afterKey)
        misuse("a key without its value");
    m_out += isObject ? '}' : ']';
    --m_depth;
}

JsonWriter &JsonWriter::beginObject()
{
    begin(true);
    return *this;
}

JsonWriter &JsonWriter::endObject()
{
    end(true);
    return *this;
}

JsonWriter &JsonWriter::beginArray()
{
    begin(false);
    return *this;
}

JsonWriter &JsonWriter::endArray()
{
    end(false);
    return *this;
}

JsonWriter &JsonWriter::key(std::string_view name)
{
    // Level 0 is never marked as an object, so a key outside the whole document is caught here
    // too.
    if (!m_isObject[m_depth])
        misuse("a key outside an object");
    if (m_afterKey)
        misuse("a key after a key");
    separate();
    appendJsonString(m_out, name);
    m_out += ':';
    m_afterKey = true;
    return *this;
}

JsonWriter &JsonWriter::string(std::string_view latin1)
{
    beforeValue();
    appendJsonString(m_out, latin1);
    return *this;
}

JsonWriter &JsonWriter::utf8String(std::string_view utf8)
{
    beforeValue();
    appendJsonUtf8String(m_out, utf8);
    return *this;
}

JsonWriter &JsonWriter::number(std::int64_t value)
{
    beforeValue();
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion cannot run
    // out of room and its error code needs no look.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    m_out.append(digits, end);
    return *this;
}

JsonWriter &JsonWriter::boolean(bool value)
{
    beforeValue();
    m_out += value ? "true" : "false";
    return *this;
}

JsonWriter &JsonWriter::null()
{
    beforeValue();
    m_out += "null";
    return *this;
}

} // namespace ctl
