// Starts the way the program does as far as the instance guard is concerned: an
// application, a window that makes the guard among its components, the check
// once the window is ready. It reports on standard output, one line each:
//   state primary | state rejected
//   raise minimized=<0|1> visible=<0|1>   (after bringing its window to the front)
//   cmdline <text, percent-encoded>
// A rejected start ends at once with exit code 0; a primary one runs until its
// standard input closes. INSTANCE_PROBE_INACTIVE=1 makes its guard answer
// queries with false, INSTANCE_PROBE_MINIMIZED=1 shows its window minimized.

#include "core/instances/SingleInstanceGuard.h"
#include "ui/shell/WindowActivation.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <cstdio>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// No probe outlives a test that forgot it.
constexpr auto LIFETIME_LIMIT = 120s;
constexpr int EXIT_LIFETIME_EXCEEDED = 2;

void report(const QByteArray &line)
{
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
}

class ProbeWindow final : public QWidget
{
public:
    ProbeWindow()
        : guard(new core::SingleInstanceGuard(this))
    {
        guard->setObjectName(QStringLiteral("instanceGuard"));
        guard->setActive(qEnvironmentVariableIntValue("INSTANCE_PROBE_INACTIVE") == 0);
    }

    core::SingleInstanceGuard *const guard;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    ProbeWindow window;
    if (window.guard->check() == core::InstanceCheck::Rejected) {
        report("state rejected");
        return 0;
    }

    QObject::connect(window.guard, &core::SingleInstanceGuard::activationRequested, &window, [&window] {
        ui::bringToFront(window);
        report("raise minimized=" + QByteArray::number(window.isMinimized())
               + " visible=" + QByteArray::number(window.isVisible()));
    });
    QObject::connect(window.guard, &core::SingleInstanceGuard::commandLineReceived, &window,
                     [](const QString &text) { report("cmdline " + QUrl::toPercentEncoding(text)); });

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app, &input] {
        char byte = 0;
        if (::read(STDIN_FILENO, &byte, 1) <= 0) {
            input.setEnabled(false);
            app.quit();
        }
    });
    QTimer::singleShot(LIFETIME_LIMIT, &app, [&app] { app.exit(EXIT_LIFETIME_EXCEEDED); });

    if (qEnvironmentVariableIntValue("INSTANCE_PROBE_MINIMIZED") != 0)
        window.showMinimized();
    else
        window.show();
    report("state primary");
    return app.exec();
}
