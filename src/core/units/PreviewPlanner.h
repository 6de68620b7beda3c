#pragma once
// Plans the units window's edits against its last reading on a thread of
// its own: putting tens of thousands of units in the inventory's order and
// planning their rows takes tenths of a second, which the window must go on
// painting through. The inputs are moved in and the results come back as
// values, on the thread that asked, with planned(); nothing is shared
// meanwhile.

#include "core/apply/ApplyPlanning.h"
#include "core/units/ApplyPreviewModel.h"

#include <QObject>

#include <thread>
#include <vector>

namespace core {

class PreviewPlanner final : public QObject
{
    Q_OBJECT

public:
    struct Planned {
        std::vector<PlanRow> rows;
        std::vector<FleetUnit> inventory; // in the inventory's order
        ApplyPlan plan;
        std::vector<PreviewRow> preview;
    };

    explicit PreviewPlanner(QObject *parent = nullptr);
    // Waits for a planning under way; its result is dropped.
    ~PreviewPlanner() override;

    // units in any order. False, and nothing follows, while a planning runs.
    bool start(std::vector<PlanRow> rows, std::vector<FleetUnit> units);
    bool isPlanning() const { return m_thread.joinable(); }
    // After planned(): what was planned, once.
    Planned take() { return std::move(m_planned); }

Q_SIGNALS:
    void planned();

private:
    void finish();

    Planned m_planned; // written by the thread, read once it has ended
    std::thread m_thread;
};

} // namespace core
