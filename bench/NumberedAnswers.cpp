/*
 * Writes sequence numbers into unit names, reads them back, and builds the discovery messages that
 * carry them.
 */
#include "NumberedAnswers.h"

#include <cstdio>

namespace bench {

std::string unitName(std::size_t sequence)
{
    // Holds the 5 characters of the prefix, up to 10 digits and the terminator.
    char name[16];
    std::snprintf(name, sizeof name, "UNIT-%07zu", sequence);
    return name;
}

long sequenceOf(std::string_view name)
{
    constexpr std::string_view PREFIX = "UNIT-";
    if (!name.starts_with(PREFIX))
        return -1;
    long value = 0;
    // Leading zeros add nothing: "UNIT-0000042" gives 42. A character other than a digit rejects
    // the whole name.
    for (const char c : name.substr(PREFIX.size())) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::vector<core::Bytes> numberedAnswers(std::size_t count)
{
    std::vector<core::Bytes> answers;
    answers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = unitName(i);
        answers.push_back(core::buildMessage(
            core::MSG_DISCOVER, std::span(reinterpret_cast<const std::uint8_t *>(name.data()), name.size())));
    }
    return answers;
}

} // namespace bench
