#include "core/units/PreviewPlanner.h"

#include "core/fleet/InventoryRows.h"

namespace core {

PreviewPlanner::PreviewPlanner(QObject *parent)
    : QObject(parent)
{
}

PreviewPlanner::~PreviewPlanner()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool PreviewPlanner::start(std::vector<PlanRow> rows, std::vector<FleetUnit> units)
{
    if (isPlanning())
        return false;
    m_thread = std::thread([this, rows = std::move(rows), units = std::move(units)]() mutable {
        Planned planned;
        planned.inventory = inventoryOrder(std::move(units));
        planned.plan = planApplication(rows, planned.inventory);
        planned.preview = previewRows(planned.plan, rows, planned.inventory);
        planned.rows = std::move(rows);
        m_planned = std::move(planned);
        // Posted to this object's thread; the destructor waits for this
        // thread, so the object is alive while the call is posted, and a
        // call still pending when it goes is dropped with it.
        QMetaObject::invokeMethod(this, &PreviewPlanner::finish, Qt::QueuedConnection);
    });
    return true;
}

void PreviewPlanner::finish()
{
    m_thread.join();
    Q_EMIT planned();
}

} // namespace core
