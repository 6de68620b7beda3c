/*
 * Finds out what kind of link an interface is, by asking ip first and reading /sys when ip fails
 * or names no kind. linkKindAsking() falls back on linkKind(), and isTunnelKind() sorts the word
 * they give into tunnel or not.
 */
#include "core/diagnosis/LinkKind.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <sstream>

namespace core {
namespace {

// ARPHRD_NONE: tun devices and WireGuard carry IP without a link layer.
constexpr std::string_view NO_LINK_LAYER = "65534";
constexpr std::string_view DEVICE_TYPE_KEY = "DEVTYPE=";
constexpr std::array<std::string_view, 8> TUNNEL_KINDS{"wireguard", "ppp", "tun", "tunnel",
                                                       "ipip",      "gre", "sit", "ip6tnl"};

} // namespace

std::string linkKind(const SystemFiles &files, const std::string &interface)
{
    const std::string folder = "/sys/class/net/" + interface;
    std::istringstream lines(files.read(folder + "/uevent").text);
    // The most telling source is read first: a line "DEVTYPE=wlan" gives "wlan". The two tests
    // after it see only a device without such a line.
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(DEVICE_TYPE_KEY))
            return line.substr(DEVICE_TYPE_KEY.size());
    if (files.exists(folder + "/tun_flags"))
        return "tun";
    if (files.firstLine(folder + "/type") == NO_LINK_LAYER)
        return "tunnel";
    return {};
}

std::string linkKindAsking(const SystemPrograms &programs, const std::string &interface)
{
    const ProgramRun ip = programs.run("ip", {"-j", "-d", "link", "show", "dev", interface});
    if (ip.succeeded()) {
        // ip writes the name's bytes as they are, and a name need not be
        // UTF-8; JSON must be. Only the kind is read.
        const QByteArray json = QString::fromUtf8(QByteArray::fromStdString(ip.output)).toUtf8();
        // Each step gives an empty value where the JSON has another shape, so unusable output ends
        // in the fallback and not in an error.
        const QJsonObject link = QJsonDocument::fromJson(json).array().first().toObject();
        const QString kind
            = link.value(QStringLiteral("linkinfo")).toObject().value(QStringLiteral("info_kind")).toString();
        if (!kind.isEmpty())
            return kind.toStdString();
        const QString type = link.value(QStringLiteral("link_type")).toString();
        // Of the link types only ppp is taken; any other, ether say, leaves the answer to /sys.
        if (type == QLatin1String("ppp"))
            return type.toStdString();
    }
    return linkKind(SystemFiles(), interface);
}

std::string systemLinkKind(const std::string &interface)
{
    return linkKindAsking(SystemPrograms(), interface);
}

bool isTunnelKind(const std::string &kind)
{
    // Whole words are compared: "vlan", "bridge" and the empty kind are no tunnels.
    for (std::string_view tunnel : TUNNEL_KINDS)
        if (kind == tunnel)
            return true;
    return false;
}

} // namespace core
