#include "core/diagnosis/FirewalldZones.h"

namespace core {

// firewalld is Linux's; Windows' own firewall is asked elsewhere. The query
// ends at once, having asked nothing, so that nothing waits for it.
FirewalldQuery::FirewalldQuery(QObject *parent)
    : QObject(parent)
{
}

FirewalldQuery::~FirewalldQuery() = default;

void FirewalldQuery::start(const std::vector<ZonedInterface> &interfaces)
{
    m_interfaces = interfaces;
    finish(FirewalldZones::State::NoBus);
}

} // namespace core
