/*
 * Finds the route by running the ip command and picking the device out of its output, blocking the
 * caller until the command ends or a time limit passes. Unknown means the command could not be
 * started or did not finish in time; NoRoute means it ended without naming a usable device.
 */
#include "core/diagnosis/RouteLookup.h"

#include <QProcess>
#include <QStringList>

namespace core {
namespace {

constexpr int ROUTE_QUERY_TIMEOUT_MS = 2000;

} // namespace

RouteAnswer systemRoute(const std::string &address)
{
    QProcess ip;
    ip.start(QStringLiteral("ip"),
             {QStringLiteral("-o"), QStringLiteral("route"), QStringLiteral("get"), QString::fromStdString(address)});
    if (!ip.waitForStarted(ROUTE_QUERY_TIMEOUT_MS))
        return {RouteAnswer::State::Unknown, {}, "the ip command (iproute2) cannot be run"};
    if (!ip.waitForFinished(ROUTE_QUERY_TIMEOUT_MS)) {
        ip.kill();
        // Waits for the killed process to end, so that the QProcess is not destroyed while it
        // still runs.
        ip.waitForFinished();
        return {RouteAnswer::State::Unknown, {}, "ip route get did not answer"};
    }
    const QString output = QString::fromLocal8Bit(ip.readAllStandardOutput()).simplified();
    if (ip.exitCode() != 0 || output.isEmpty())
        return {RouteAnswer::State::NoRoute,
                {},
                QString::fromLocal8Bit(ip.readAllStandardError()).simplified().toStdString()};
    // -o ends a record's lines with a backslash instead of a line break.
    QStringList words = output.split(QLatin1Char(' '));
    words.removeAll(QStringLiteral("\\"));
    const qsizetype dev = words.indexOf(QStringLiteral("dev"));
    // The device is the word after "dev": "dev eth0 src ..." gives eth0. The bound covers output
    // that ends in "dev".
    const std::string device = dev >= 0 && dev + 1 < words.size() ? words.at(dev + 1).toStdString() : std::string();
    // "unreachable", "prohibit" and "blackhole" routes are found but lead nowhere.
    const bool leads = !device.empty();
    return {leads ? RouteAnswer::State::Found : RouteAnswer::State::NoRoute, device,
            words.join(QLatin1Char(' ')).toStdString()};
}

} // namespace core
