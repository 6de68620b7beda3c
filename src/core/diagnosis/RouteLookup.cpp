#include "core/diagnosis/RouteLookup.h"

#include <QByteArray>
#include <QList>

namespace core {

RouteAnswer routeAsking(const SystemPrograms &programs, const std::string &address)
{
    const ProgramRun ip = programs.run("ip", {"-o", "route", "get", address});
    if (ip.state == ProgramRun::State::NotFound || ip.state == ProgramRun::State::NotStarted)
        return {RouteAnswer::State::Unknown, {}, "the ip command (iproute2) cannot be run: " + ip.why};
    if (ip.state != ProgramRun::State::Ended)
        return {RouteAnswer::State::Unknown, {}, "ip route get did not answer: " + ip.why};
    // Bytes, not text: the interface's name in it need not be UTF-8.
    const QByteArray output = QByteArray::fromStdString(ip.output).simplified();
    if (ip.exitCode != 0 || output.isEmpty())
        return {RouteAnswer::State::NoRoute, {}, QByteArray::fromStdString(ip.errors).simplified().toStdString()};
    // -o ends a record's lines with a backslash instead of a line break.
    QList<QByteArray> words = output.split(' ');
    words.removeAll(QByteArrayLiteral("\\"));
    const qsizetype dev = words.indexOf(QByteArrayLiteral("dev"));
    const std::string device = dev >= 0 && dev + 1 < words.size() ? words.at(dev + 1).toStdString() : std::string();
    // "unreachable", "prohibit" and "blackhole" routes are found but lead nowhere.
    const bool leads = !device.empty();
    return {leads ? RouteAnswer::State::Found : RouteAnswer::State::NoRoute, device, words.join(' ').toStdString()};
}

RouteAnswer systemRoute(const std::string &address)
{
    return routeAsking(SystemPrograms(), address);
}

} // namespace core
