#include "ctl/WatchCommand.h"

#include "core/message/UnitMessage.h"
#include "core/net/DroppedDatagrams.h"
#include "core/net/ListeningEndpoint.h"
#include "core/signals/SignalPipe.h"
#include "ctl/ExitCodes.h"
#include "ctl/JsonWriter.h"
#include "ctl/StandardOutput.h"
#include "ctl/WatchLines.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>
#include <optional>

namespace ctl {
namespace {

using Clock = std::chrono::steady_clock;

// How long one pass takes datagrams before the event loop runs again: a
// flood that never lets up must not keep a signal from being heard.
constexpr std::chrono::milliseconds DRAIN_SLICE{20};
// The clock is looked at once per this many datagrams.
constexpr std::size_t CLOCK_LOOK_EVERY = 256;
// Output goes out in pieces of about this size, and at the end of each pass.
constexpr std::size_t FLUSH_SIZE = 256 * 1024;
// At the end, what is still queued is shown for at most this long.
constexpr std::chrono::seconds FINAL_DRAIN_LIMIT{2};

class Watch final
{
public:
    explicit Watch(OutputFormat format)
        : m_format(format)
        , m_lines(format)
        , m_endpoint(core::LISTEN_PORT)
    {
        m_out.reserve(FLUSH_SIZE * 2);
        m_endpoint.setDeliveryRequest([this] {
            QMetaObject::invokeMethod(
                &m_context, [this] { drain(DRAIN_SLICE); }, Qt::QueuedConnection);
        });
    }

    // Binds the port; raises the binding texts when it is taken.
    void start() { m_endpoint.setActive(true); }

    // Shows what is queued, then reports; the endpoint stops with the Watch.
    void finish()
    {
        if (m_finished)
            return;
        m_finished = true;
        drain(FINAL_DRAIN_LIMIT);
        if (!m_outputFailed)
            report();
        QCoreApplication::quit();
    }

private:
    void drain(std::chrono::milliseconds slice)
    {
        const Clock::time_point sliceEnd = Clock::now() + slice;
        std::size_t taken = 0;
        while (!m_outputFailed) {
            const auto datagram = m_endpoint.takeNext();
            if (!datagram)
                break;
            if (m_lines.append(m_out, *datagram)) {
                if (m_shown++ == 0)
                    m_firstArrival = datagram->arrivalTime;
            } else {
                ++m_ignored;
            }
            if (m_out.size() >= FLUSH_SIZE && !flush())
                return;
            if (++taken % CLOCK_LOOK_EVERY == 0 && Clock::now() >= sliceEnd) {
                QMetaObject::invokeMethod(
                    &m_context, [this] { drain(DRAIN_SLICE); }, Qt::QueuedConnection);
                break;
            }
        }
        flush();
    }

    // False when standard output failed: nobody reads what comes next, and
    // a full disk would keep a flood spinning here for ever, so the watch
    // ends (main reports the write error).
    bool flush()
    {
        if (m_out.empty())
            return true;
        const bool written = writeStandardOutput(m_out);
        m_out.clear();
        if (!written) {
            m_outputFailed = true;
            m_finished = true;
            QCoreApplication::quit();
            return false;
        }
        if (m_shown > 0)
            m_lastLine = std::chrono::system_clock::now();
        return true;
    }

    void report() const
    {
        const std::optional<std::uint64_t> socketDrops = m_endpoint.socketDropCount();
        const std::uint64_t queueDrops = m_endpoint.droppedCount();
        const std::uint64_t dropped = core::droppedDatagramTotal(m_endpoint);
        const auto handling = m_shown == 0
                                  ? std::chrono::microseconds{0}
                                  : std::chrono::duration_cast<std::chrono::microseconds>(m_lastLine - m_firstArrival);
        std::string text;
        if (m_format == OutputFormat::Json) {
            JsonWriter json(text);
            json.beginObject().key("messages").number(std::int64_t(m_shown));
            json.key("ignored").number(std::int64_t(m_ignored));
            json.key("dropped").number(std::int64_t(dropped));
            json.key("socket_dropped");
            socketDrops ? json.number(std::int64_t(*socketDrops)) : json.null();
            json.key("queue_dropped").number(std::int64_t(queueDrops));
            json.key("handling_us").number(handling.count());
            json.endObject();
        } else {
            text = "pellar-ctl: " + std::to_string(m_shown) + " messages shown, " + std::to_string(m_ignored)
                   + " other datagrams ignored; " + core::droppedMessagesText(dropped).toStdString() + " (socket "
                   + (socketDrops ? std::to_string(*socketDrops) : "unknown") + ", queue " + std::to_string(queueDrops)
                   + ')';
        }
        std::fprintf(stderr, "%s\n", text.c_str());
    }

    const OutputFormat m_format;
    WatchLines m_lines;
    QObject m_context; // where deliveries run: the main thread
    core::ListeningEndpoint m_endpoint;
    std::string m_out;
    bool m_finished = false;
    bool m_outputFailed = false;
    std::uint64_t m_shown = 0;
    std::uint64_t m_ignored = 0;
    std::chrono::system_clock::time_point m_firstArrival;
    std::chrono::system_clock::time_point m_lastLine;
};

} // namespace

int runWatch(const Invocation &invocation)
{
    Watch watch(invocation.format);
    const core::SignalPipe signals({SIGINT, SIGTERM}, [&watch](int) { watch.finish(); });
    watch.start();
    QCoreApplication::exec();
    return EXIT_DONE;
}

} // namespace ctl
