#pragma once
// Discovery answers whose unit names carry a sequence number, so that the
// order of arrival can be checked on the receiving side.

#include "core/message/UnitMessage.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// The name that answer number `sequence` carries.
std::string unitName(std::size_t sequence);
// The sequence number in a name made by unitName, or -1.
long sequenceOf(std::string_view name);
// Answers 0 to count - 1, made before any clock starts.
std::vector<core::Bytes> numberedAnswers(std::size_t count);

// Follows sequence numbers and remembers whether they only ever rose.
class OrderCheck
{
public:
    void see(std::string_view name)
    {
        const long sequence = sequenceOf(name);
        m_inOrder = m_inOrder && sequence > m_last;
        m_last = sequence;
    }
    bool inOrder() const { return m_inOrder; }

private:
    long m_last = -1;
    bool m_inOrder = true;
};

} // namespace bench
