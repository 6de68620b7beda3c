#include "LogBench.h"

#include "BenchWindows.h"
#include "Median.h"
#include "ProcessMemory.h"
#include "core/net/ReceivedDatagram.h"

#include <QCoreApplication>
#include <QString>

#include <chrono>

namespace bench {
namespace {

// Enough distinct senders that no row repeats its neighbour, few enough that
// making their datagrams costs nothing inside the timed loop.
constexpr std::size_t TEXT_VARIANTS = 256;

// Discovery answers from as many units, each with its name: every row carries
// a message, and the unit list stops growing early. A received datagram only
// views its bytes, so they are kept beside it for as long as it is used.
struct UnitAnswers {
    std::vector<core::Bytes> bytes;
    std::vector<core::ReceivedDatagram> datagrams;
};

UnitAnswers unitAnswers()
{
    UnitAnswers answers;
    answers.bytes.resize(TEXT_VARIANTS);
    answers.datagrams.resize(TEXT_VARIANTS);
    for (std::size_t i = 0; i < TEXT_VARIANTS; ++i) {
        const std::string name = "UNIT-" + std::to_string(1'000'000 + i).substr(1);
        answers.bytes[i] = core::buildMessage(
            core::MSG_DISCOVER, std::span(reinterpret_cast<const std::uint8_t *>(name.data()), name.size()));
        core::ReceivedDatagram &answer = answers.datagrams[i];
        answer.bytes = answers.bytes[i];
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

LogFigures measureLog(BenchWindows &windows, std::size_t rows, std::size_t batchRows, int passes)
{
    core::UnitSession &session = windows.session;
    const UnitAnswers answers = unitAnswers();
    // The first rows set up fonts, locale and painting; that is not per row.
    constexpr std::size_t WARM_UP_ROWS = 1000;
    addRows(session, answers.datagrams, WARM_UP_ROWS, batchRows);

    LogFigures figures;
    for (int pass = 0; pass < passes; ++pass) {
        windows.mainWindow.clearLog();
        QCoreApplication::processEvents();
        const std::size_t residentBefore = residentBytes();
        const auto start = std::chrono::steady_clock::now();
        addRows(session, answers.datagrams, rows, batchRows);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        // Later passes may reuse what the allocator kept from the first.
        if (pass == 0)
            figures.bytesPerRow = (double(residentBytes()) - double(residentBefore)) / double(rows);
        figures.rowsPerSecondEach.push_back(double(rows) / elapsed.count());
    }
    figures.rowsPerSecond = median(figures.rowsPerSecondEach);
    return figures;
}

} // namespace bench
