#pragma once
// Applies a plan to the units, one unit after another, driven by the event
// loop: each unit is read again right before its settings (is it still the
// plan's MAC, and does it still hold what the inventory read?), sent the
// seven setting messages, and read back by MAC where it should now answer,
// again and again until it holds what was sent or the settling time is
// over. Setting messages are broadcast, and units differ in which of them
// they take as meant for themselves: a unit that changed unasked stops the
// run, and at its end every inventoried unit is read again to find any.

#include "core/apply/ApplyPlanning.h"
#include "core/apply/SettingsWriter.h"
#include "core/fleet/FleetReader.h"

#include <QObject>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace core {

// A unit that changed without being sent its settings.
struct CollateralFinding {
    std::size_t unit = 0; // in the inventory
    std::string change;   // what changed, UTF-8 and unescaped
    // The row whose settings it most likely took: the one sent these values,
    // or else the last one sent.
    std::optional<std::size_t> cause;
};

class PlanApplier final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds DEFAULT_SETTLE{3000};

    PlanApplier(UnitSession &session, ApplyPlan plan, std::vector<FleetUnit> inventory, QObject *parent = nullptr);

    void setSettle(std::chrono::milliseconds settle) { m_settle = settle; }
    // rowStarted and rowFinished follow for each row of the order, then
    // finished(); nothing from within start(). The run holds the session's
    // conversation from here to its end; false, and nothing follows, while
    // someone else holds it.
    bool start();
    // Stops before the next unit: rows not yet begun end as not sent.
    void cancel();

    const ApplyPlan &plan() const { return m_plan; }
    const std::vector<FleetUnit> &inventory() const { return m_inventory; }
    const std::vector<CollateralFinding> &collateral() const { return m_findings; }
    // Whether a unit that changed unasked stopped the run.
    bool stoppedByCollateral() const { return m_stopped; }

Q_SIGNALS:
    void rowStarted(std::size_t row);
    void rowFinished(std::size_t row);
    void finished();

private:
    enum class Stage { Idle, ReadBefore, Writing, ReadBack, CheckAll };

    // Where a unit should answer now, and what it should hold.
    struct Expected {
        Ipv4Address address;
        UnitSettings settings;
    };

    void next();
    void readingDone();
    void takeReadBefore();
    std::optional<std::size_t> stillHeld(const PlannedUnit &planned) const;
    void readBack();
    void readBackAgain();
    void takeReadBack();
    void afterSurprise();
    void checkAll();
    void takeCheckAll();
    void markCollateral(const CollateralFinding &finding);
    std::optional<std::size_t> causeOf(const UnitSettings &expected, const UnitSettings &now,
                                       const std::vector<SettingItem> &changed) const;
    void markSent();
    // What the unit holds, or where, is no longer known: checks pass it by.
    void forget(std::size_t unit);
    void finishRow(RowOutcome outcome, std::string detail = {});
    void stopRemaining(const std::string &why);
    void end();

    PlannedUnit &current() { return m_plan.rows[m_plan.order[m_next - 1]]; }
    const FleetUnit &currentUnit() { return m_inventory[*current().unit]; }

    UnitSession &m_session;
    ApplyPlan m_plan;
    std::vector<FleetUnit> m_inventory;
    std::chrono::milliseconds m_settle = DEFAULT_SETTLE;
    FleetReader m_reader;
    SettingsWriter m_writer;
    Stage m_stage = Stage::Idle;
    std::size_t m_next = 0; // rows of the order begun
    bool m_cancelled = false;
    bool m_stopped = false;
    bool m_finalCheck = false;
    std::vector<std::optional<Expected>> m_expectedAt; // by inventory unit
    std::vector<std::size_t> m_sentRows;               // in the order they were sent
    std::string m_changedBefore;                       // how the unit being read differed from the inventory
    std::chrono::steady_clock::time_point m_settleEnd;
    std::optional<Ipv4Address> m_readBackAt;
    std::vector<std::size_t> m_checkedUnits; // what a check reads, in the inventory
    std::vector<CollateralFinding> m_findings;
};

} // namespace core
