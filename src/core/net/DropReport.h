#pragma once
// While received datagrams are being dropped, a line on standard error at
// most once a second, so that someone watching a terminal learns of it even
// with the log's menu closed: "pellar-udp: N messages dropped".

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <functional>

namespace core {

class DropReport final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds INTERVAL{1};
    // The total dropped so far, read at each look.
    using Total = std::function<std::uint64_t()>;
    using LineSink = std::function<void(const QString &line)>;

    // Looks every INTERVAL from now on; lines go to standard error unless
    // a sink is given.
    explicit DropReport(Total total, LineSink sink = {}, QObject *parent = nullptr);

    // Writes one line when the total has grown since the last look.
    void look();

private:
    Total m_total;
    LineSink m_sink;
    QTimer m_timer;
    std::uint64_t m_lastTotal = 0;
};

} // namespace core
