#include "ctl/JsonWriter.h"

#include "ctl/TextEncoding.h"

#include <cassert>
#include <charconv>

namespace ctl {

void JsonWriter::beforeValue()
{
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (m_hasMember[m_depth])
        m_out += ',';
    m_hasMember[m_depth] = true;
}

JsonWriter &JsonWriter::beginObject()
{
    beforeValue();
    m_out += '{';
    assert(m_depth < MAX_DEPTH);
    m_hasMember[++m_depth] = false;
    return *this;
}

JsonWriter &JsonWriter::endObject()
{
    m_out += '}';
    --m_depth;
    return *this;
}

JsonWriter &JsonWriter::beginArray()
{
    beforeValue();
    m_out += '[';
    assert(m_depth < MAX_DEPTH);
    m_hasMember[++m_depth] = false;
    return *this;
}

JsonWriter &JsonWriter::endArray()
{
    m_out += ']';
    --m_depth;
    return *this;
}

JsonWriter &JsonWriter::key(std::string_view name)
{
    beforeValue();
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
