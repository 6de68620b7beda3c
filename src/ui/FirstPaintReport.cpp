#include "ui/FirstPaintReport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace ui {
namespace {

class FirstPaintReporter final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // Queued: the stamp is taken once this paint has been drawn and
            // flushed, not when it was asked for.
            QMetaObject::invokeMethod(this, &FirstPaintReporter::report, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void report()
    {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("first_paint_ns: %lld\n", static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec);
        std::fflush(stdout);
        QCoreApplication::quit();
    }

    bool m_seen = false;
};

} // namespace

void reportFirstPaintIfAsked(QWidget &window)
{
    if (!qEnvironmentVariableIsSet(FIRST_PAINT_VARIABLE))
        return;
    window.installEventFilter(new FirstPaintReporter(&window));
}

} // namespace ui
