#include "LogBench.h"

#include "BenchWindows.h"
#include "ProcessMemory.h"
#include "core/net/ReceivedDatagram.h"

#include <QCoreApplication>
#include <QString>

#include <array>
#include <chrono>

namespace bench {
namespace {

// Enough distinct senders that no row repeats its neighbour, few enough that
// making their datagrams costs nothing inside the timed loop.
constexpr std::size_t TEXT_VARIANTS = 256;

// Discovery answers from as many units, each with its name: every row carries
// a message, and the unit list stops growing early.
std::vector<core::ReceivedDatagram> unitAnswers()
{
    std::vector<core::ReceivedDatagram> answers(TEXT_VARIANTS);
    for (std::size_t i = 0; i < TEXT_VARIANTS; ++i) {
        core::ReceivedDatagram &answer = answers[i];
        const std::string name = "UNIT-" + std::to_string(1'000'000 + i).substr(1);
        answer.bytes = core::buildMessage(core::MSG_DISCOVER,
                                          std::span(reinterpret_cast<const std::uint8_t *>(name.data()), name.size()));
        answer.senderAddress
            = core::Ipv4Address(core::Octets{192, 168, std::uint8_t(100 + i % 100), std::uint8_t(100 + i % 156)});
        answer.senderPort = std::uint16_t(50000 + i);
        answer.localPort = core::LISTEN_PORT;
    }
    return answers;
}

void addRows(core::UnitSession &session, const std::vector<core::ReceivedDatagram> &answers, std::size_t rows,
             std::size_t batchRows)
{
    for (std::size_t done = 0; done < rows;) {
        const std::size_t batchEnd = std::min(rows, done + batchRows);
        for (; done < batchEnd; ++done)
            session.handleDatagram(answers[done % answers.size()]);
        QCoreApplication::processEvents();
    }
}

} // namespace

LogFigures measureLog(BenchWindows &windows, std::size_t rows, std::size_t batchRows)
{
    core::UnitSession &session = windows.session;
    const std::vector<core::ReceivedDatagram> answers = unitAnswers();
    // The first rows set up fonts, locale and painting; that is not per row.
    constexpr std::size_t WARM_UP_ROWS = 1000;
    addRows(session, answers, WARM_UP_ROWS, batchRows);
    windows.mainWindow.clearLog();
    QCoreApplication::processEvents();

    const std::size_t residentBefore = residentBytes();
    const auto start = std::chrono::steady_clock::now();
    addRows(session, answers, rows, batchRows);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const std::size_t residentAfter = residentBytes();

    LogFigures figures;
    figures.bytesPerRow = (double(residentAfter) - double(residentBefore)) / double(rows);
    figures.rowsPerSecond = double(rows) / elapsed.count();
    return figures;
}

} // namespace bench
