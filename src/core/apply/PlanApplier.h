#pragma once
// Applies a plan to the units, one unit after another, driven by the event
// loop: each unit is read again right before its settings (is it still the
// plan's MAC, and does it still hold what the inventory read?), sent the
// seven setting messages, and read back by MAC where it should now answer,
// again and again until it holds what was sent or the settling time is
// over. Setting messages are broadcast, and units differ in which of them
// they take as meant for themselves: a unit that changed unasked stops the
// run, and at its end every inventoried unit is read again to find any.
// Those found are then looked for with a discovery and a reading, so that
// the technician learns where they answer now.

#include "core/apply/ApplyPlanning.h"
#include "core/apply/CollateralFinding.h"
#include "core/apply/SettingsWriter.h"
#include "core/fleet/FleetReader.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace core {

class PlanApplier final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds DEFAULT_SETTLE{3000};
    // How long discovery answers are awaited when units that changed unasked
    // are looked for, as pellar-ctl waits by default.
    static constexpr std::chrono::milliseconds DEFAULT_DISCOVERY_WAIT{1000};

    PlanApplier(UnitSession &session, ApplyPlan plan, std::vector<FleetUnit> inventory, QObject *parent = nullptr);

    void setSettle(std::chrono::milliseconds settle) { m_settle = settle; }
    void setDiscoveryWait(std::chrono::milliseconds wait) { m_discoveryWait = wait; }
    // How units that changed unasked are looked for: the session's discovery
    // unless a window passes its own (which keeps its list's pick). It may
    // raise LinkError, as the session's does.
    void setDiscovery(std::function<void()> discover) { m_discover = std::move(discover); }
    // rowStarted and rowFinished follow for each row of the order, then
    // finished(); nothing from within start(). The run holds the session's
    // conversation from here to its end; false, and nothing follows, while
    // someone else holds it.
    bool start();
    bool isRunning() const { return m_running; }
    // Stops before the next unit: rows not yet begun end as not sent.
    void cancel();
    // Ends the run now, finished() included: a row whose settings had begun
    // to leave ends as sent, not verified, and every row not yet ended as not
    // sent, both with why as their detail. From the event loop, not from a
    // handler of the run's own signals, whose sender goes on after it.
    void abandon(const std::string &why);
    // Far past what a run of this plan takes with these settings: each row
    // read before and after its settings and checked, then the check at the
    // end and the search for units that changed unasked.
    std::chrono::milliseconds timeBound() const;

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
    enum class Stage { Idle, ReadBefore, Writing, ReadBack, CheckAll, Discovering, Locating };

    // Where a unit should answer now, and what it should hold.
    struct Expected {
        Ipv4Address address;
        UnitSettings settings;
        // Several units answer there: a reading there may come from another.
        bool shared = false;
    };

    void next();
    void readingDone();
    void takeReadBefore();
    std::optional<std::size_t> stillHeld(const PlannedUnit &planned) const;
    void readBack();
    void readBackAgain();
    void takeReadBack();
    void checkAll();
    void takeCheckAll();
    void markCollateral(const CollateralFinding &finding);
    void locate();
    void readLocated();
    void takeLocated();
    std::optional<std::size_t> causeOf(const UnitSettings &now, const std::vector<SettingItem> &changed) const;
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
    std::chrono::milliseconds m_discoveryWait = DEFAULT_DISCOVERY_WAIT;
    std::function<void()> m_discover;
    FleetReader m_reader;
    SettingsWriter m_writer;
    QTimer m_discoveryTimer;
    Stage m_stage = Stage::Idle;
    std::size_t m_next = 0; // rows of the order begun
    bool m_running = false;
    bool m_cancelled = false;
    bool m_stopped = false;
    bool m_finalCheck = false;
    std::vector<std::optional<Expected>> m_expectedAt; // by inventory unit
    std::vector<std::size_t> m_sentRows;               // in the order they were sent
    // How the unit being read right before its settings was not as the
    // inventory read it, and what its row ends as when the check that
    // follows finds no unit changed unasked.
    RowResult m_before;
    std::chrono::steady_clock::time_point m_settleEnd;
    std::optional<Ipv4Address> m_readBackAt;
    std::vector<std::size_t> m_checkedUnits; // what a check reads, in the inventory
    std::vector<CollateralFinding> m_findings;
};

} // namespace core
