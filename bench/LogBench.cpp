#include "LogBench.h"

#include "ProcessMemory.h"
#include "UnitMain.h"

#include <QCoreApplication>
#include <QString>

#include <array>
#include <chrono>

namespace bench {
namespace {

// Enough distinct texts that no row repeats its neighbour, few enough that
// making them costs nothing inside the timed loop.
constexpr std::size_t TEXT_VARIANTS = 256;

struct LogTexts {
    std::array<QString, TEXT_VARIANTS> addresses;
    std::array<QString, TEXT_VARIANTS> ports;
    std::array<QString, TEXT_VARIANTS> names;

    LogTexts()
    {
        for (std::size_t i = 0; i < TEXT_VARIANTS; ++i) {
            addresses[i] = QStringLiteral("192.168.%1.%2").arg(100 + i % 100).arg(100 + i % 156);
            ports[i] = QString::number(50000 + i);
            names[i] = QStringLiteral("UNIT-%1").arg(i, 7, 10, QLatin1Char('0'));
        }
    }
};

void addRows(TForm1 &form, const LogTexts &texts, std::size_t rows, std::size_t batchRows)
{
    for (std::size_t done = 0; done < rows;) {
        const std::size_t batchEnd = std::min(rows, done + batchRows);
        for (; done < batchEnd; ++done) {
            const std::size_t i = done % TEXT_VARIANTS;
            form.ADD_LOG(texts.addresses[i], texts.ports[i], texts.names[i]);
        }
        QCoreApplication::processEvents();
    }
}

} // namespace

LogFigures measureLog(TForm1 &form, std::size_t rows, std::size_t batchRows)
{
    const LogTexts texts;
    // The first rows set up fonts, locale and painting; that is not per row.
    constexpr std::size_t WARM_UP_ROWS = 1000;
    addRows(form, texts, WARM_UP_ROWS, batchRows);
    form.JvXPButton2Click();
    QCoreApplication::processEvents();

    const std::size_t residentBefore = residentBytes();
    const auto start = std::chrono::steady_clock::now();
    addRows(form, texts, rows, batchRows);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const std::size_t residentAfter = residentBytes();

    LogFigures figures;
    figures.bytesPerRow = (double(residentAfter) - double(residentBefore)) / double(rows);
    figures.rowsPerSecond = double(rows) / elapsed.count();
    return figures;
}

} // namespace bench
