#include "core/instances/InstanceProcess.h"

#include <QByteArray>
#include <QFile>
#include <QList>

namespace core {
namespace {

// Fields of /proc/<pid>/stat counted from the one after the command name,
// which stands in parentheses and may itself hold blanks and parentheses.
constexpr qsizetype STATE_FIELD = 0;
constexpr qsizetype START_TIME_FIELD = 19;

bool hasEnded(const QByteArray &state)
{
    return state == "Z" || state == "X" || state == "x";
}

} // namespace

std::optional<quint64> processStartTime(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    const qsizetype commandEnd = line.lastIndexOf(')');
    if (commandEnd < 0)
        return std::nullopt;
    const QList<QByteArray> fields = line.mid(commandEnd + 1).simplified().split(' ');
    if (fields.size() <= START_TIME_FIELD || hasEnded(fields.at(STATE_FIELD)))
        return std::nullopt;
    bool ok = false;
    const quint64 startTime = fields.at(START_TIME_FIELD).toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return startTime;
}

} // namespace core
