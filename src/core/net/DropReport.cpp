#include "core/net/DropReport.h"

#include "core/net/DroppedDatagrams.h"

#include <cstdio>

namespace core {
namespace {

const QString LINE_START = QStringLiteral("pellar-udp: ");

void writeToStandardError(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace

DropReport::DropReport(Total total, LineSink sink, QObject *parent)
    : QObject(parent)
    , m_total(std::move(total))
    , m_sink(sink ? std::move(sink) : LineSink(writeToStandardError))
{
    connect(&m_timer, &QTimer::timeout, this, &DropReport::look);
    m_timer.start(INTERVAL);
}

void DropReport::look()
{
    const std::uint64_t total = m_total();
    // A total below the last one means a new listening socket, whose count
    // started again at zero: its drops count from there.
    const bool grown = total > m_lastTotal;
    m_lastTotal = total;
    if (grown)
        m_sink(LINE_START + droppedMessagesText(total));
}

} // namespace core
