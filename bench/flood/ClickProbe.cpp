/*
 * Measures how long clicks wait, using two lists that grow in step under one lock. The poster
 * thread records a time and then posts a press and a release to the grid's viewport; the grid's
 * mouseReleased handler, run in the probe's own thread, adds the latency of the oldest click still
 * without one. The pairing is by position, which holds because Qt delivers events posted to one
 * receiver in order.
 */
#include "ClickProbe.h"

#include "ui/grids/GridView.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointingDevice>

namespace flood {
namespace {

// A cell of the unit list, away from its edges.
const QPointF CLICK_AT(20, 8);

double millisecondsSince(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

} // namespace

ClickProbe::ClickProbe(ui::GridView &grid, std::chrono::milliseconds interval)
    : m_grid(grid)
    , m_interval(interval)
    , m_at(CLICK_AT)
    , m_global(grid.viewport()->mapToGlobal(CLICK_AT))
    // Made here: made on first use by the poster thread, it would be a child of
    // the application in another thread.
    , m_device(QPointingDevice::primaryPointingDevice())
{
    // Connected after the window's own handler, so this runs once it is done.
    connect(&grid, &ui::GridView::mouseReleased, this, [this] {
        const auto now = Clock::now();
        const std::lock_guard lock(m_lock);
        // A release beyond those posted is ignored, which keeps the index in range: with 3 posted
        // and 2 handled, index 2 is the third click.
        if (m_handledMs.size() < m_postedAt.size())
            m_handledMs.push_back(millisecondsSince(m_postedAt[m_handledMs.size()], now));
    });
}

ClickProbe::~ClickProbe()
{
    stop();
}

// Needs a stop() before it is called again: assigning over a joinable thread terminates the
// program.
void ClickProbe::start()
{
    m_running = true;
    m_poster = std::thread([this] { postClicks(); });
}

void ClickProbe::stop()
{
    // The poster looks at the flag only between clicks, so the join can take about one interval
    // and a last click may still be posted.
    m_running = false;
    if (m_poster.joinable())
        m_poster.join();
}

std::vector<double> ClickProbe::latencies() const
{
    const auto now = Clock::now();
    const std::lock_guard lock(m_lock);
    std::vector<double> result = m_handledMs;
    for (std::size_t i = result.size(); i < m_postedAt.size(); ++i)
        result.push_back(millisecondsSince(m_postedAt[i], now));
    return result;
}

int ClickProbe::posted() const
{
    const std::lock_guard lock(m_lock);
    return int(m_postedAt.size());
}

void ClickProbe::postClicks()
{
    QWidget *target = m_grid.viewport();
    // Due times advance from the previous due time, not from the wake-up, so a late wake-up does
    // not shift later clicks.
    for (auto next = Clock::now() + m_interval; m_running; next += m_interval) {
        std::this_thread::sleep_until(next);
        {
            // Recorded before posting, so that the handler always finds the time of its click.
            const std::lock_guard lock(m_lock);
            m_postedAt.push_back(Clock::now());
        }
        QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, m_at, m_global, Qt::LeftButton,
                                                            Qt::LeftButton, Qt::NoModifier, m_device));
        QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, m_at, m_global, Qt::LeftButton,
                                                            Qt::NoButton, Qt::NoModifier, m_device));
    }
}

} // namespace flood
