#pragma once

#include <stdexcept>
#include <string>

namespace core {

// A failure of an endpoint operation: one text, and the type name under which
// the runtime's error box reports it when it ends the start.
class LinkError : public std::runtime_error
{
public:
    LinkError(const char *typeName, const std::string &text)
        : std::runtime_error(text)
        , m_typeName(typeName)
    {
    }
    const char *typeName() const noexcept { return m_typeName; }

private:
    const char *m_typeName;
};

} // namespace core
