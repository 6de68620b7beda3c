/*
 * Runs a callback once after a window has first painted, by watching the window's events and
 * queueing the call at the first paint. The benchmark report is one such callback.
 */
#include "ui/shell/FirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace ui {
namespace {

class FirstPaintHook final : public QObject
{
public:
    // Being a child of the window, the hook dies with it; a window destroyed before the queued
    // call runs takes the callback along.
    FirstPaintHook(QWidget &window, std::function<void()> then)
        : QObject(&window)
        , m_then(std::move(then))
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            // Removed at once, so a second paint before the queued call cannot queue it again.
            watched->removeEventFilter(this);
            // Queued: it runs once this paint has been drawn and flushed.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_then();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const std::function<void()> m_then;
};

} // namespace

void afterFirstPaint(QWidget &window, std::function<void()> then)
{
    new FirstPaintHook(window, std::move(then));
}

void reportFirstPaintIfAsked(QWidget &window)
{
    if (!qEnvironmentVariableIsSet(FIRST_PAINT_VARIABLE))
        return;
    afterFirstPaint(window, [] {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        // Seconds are widened before multiplying: 5 s and 20 ns print 5000000020.
        std::printf("first_paint_ns: %lld\n", static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec);
        std::fflush(stdout);
        QCoreApplication::quit();
    });
}

} // namespace ui
