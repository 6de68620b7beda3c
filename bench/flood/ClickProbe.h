#pragma once
// How long the UI thread takes to handle a click. A thread of its own posts a
// mouse press and release on the unit list at a steady interval, as the window
// system would, whatever the UI thread is doing; the probe notes when the
// list's mouse-up handler has run for each.

#include <QObject>
#include <QPointF>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

class QPointingDevice;
namespace ui {
class GridView;
}

namespace flood {

class ClickProbe final : public QObject
{
public:
    ClickProbe(ui::GridView &grid, std::chrono::milliseconds interval);
    ~ClickProbe() override;

    void start();
    void stop();

    // Milliseconds from posting to the end of the handler, one per click
    // handled; a click still waiting counts with the time it has waited so far.
    std::vector<double> latencies() const;
    int posted() const;

private:
    using Clock = std::chrono::steady_clock;
    void postClicks();

    ui::GridView &m_grid;
    const std::chrono::milliseconds m_interval;
    QPointF m_at, m_global;
    const QPointingDevice *m_device;
    std::thread m_poster;
    std::atomic<bool> m_running{false};
    mutable std::mutex m_lock;
    std::vector<Clock::time_point> m_postedAt; // under m_lock
    std::vector<double> m_handledMs;           // under m_lock
};

} // namespace flood
