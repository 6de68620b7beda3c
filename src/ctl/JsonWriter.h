#pragma once
// A JSON document written straight into a string, value by value: the writer
// puts in the commas, the caller the structure. Unit texts are Latin-1;
// names from the kernel (interfaces) are UTF-8.
//
// The structure is checked in every build: a key outside an object, a value
// in an object without its key, an end that does not match its beginning or
// nesting past MAX_DEPTH would write a broken document, so each throws
// std::logic_error (a programming error, never caused by input).

#include <cstdint>
#include <string>
#include <string_view>

namespace ctl {

class JsonWriter final
{
public:
    explicit JsonWriter(std::string &out)
        : m_out(out)
    {
    }

    JsonWriter &beginObject();
    JsonWriter &endObject();
    JsonWriter &beginArray();
    JsonWriter &endArray();
    // The next value belongs to this key.
    JsonWriter &key(std::string_view name);

    JsonWriter &string(std::string_view latin1);
    JsonWriter &utf8String(std::string_view utf8);
    JsonWriter &number(std::int64_t value);
    JsonWriter &boolean(bool value);
    JsonWriter &null();

    // Deep enough for every document pellar-ctl writes.
    static constexpr int MAX_DEPTH = 8;

private:
    void beforeValue();
    void separate();
    void begin(bool isObject);
    void end(bool isObject);

    std::string &m_out;
    // Per open object or array (0: the document itself): whether a member
    // came already, so the next one needs a comma, and whether it is an
    // object.
    bool m_hasMember[MAX_DEPTH + 1] = {};
    bool m_isObject[MAX_DEPTH + 1] = {};
    int m_depth = 0;
    bool m_afterKey = false;
};

} // namespace ctl
