#include "WindowInvariants.h"

#include "UnitEditDevice.h"
#include "UnitMain.h"
#include "link/UnitMessage.h"
#include "widgets/IpAddressEdit.h"
#include "widgets/MaskedEdit.h"
#include "widgets/StringGrid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSet>
#include <QStringList>

#include <array>

namespace fuzzcheck {
namespace {

constexpr int DOTTED_LIMIT = 15; // 255.255.255.255
constexpr int PORT_LIMIT = 5;    // 65535
constexpr int LOG_TIME_LIMIT = 8; // hh:nn:ss
constexpr int MAC_TEXT_SIZE = 17;

enum UnitColumn { UNIT_IP, UNIT_SOURCE_PORT, UNIT_LOCAL_PORT, UNIT_COLUMNS };
enum LogColumn { LOG_TIME, LOG_IP, LOG_PORT, LOG_MESSAGE, LOG_COLUMNS };

bool isDecimal(const QString &text, int maxDigits, int maxValue)
{
    if (text.isEmpty() || text.size() > maxDigits || (text.size() > 1 && text.front() == u'0'))
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return text.toInt() <= maxValue;
}

bool isDottedQuad(const QString &text)
{
    if (text.size() > DOTTED_LIMIT)
        return false;
    const QStringList parts = text.split(u'.');
    if (parts.size() != 4)
        return false;
    for (const QString &part : parts)
        if (!isDecimal(part, 3, 255))
            return false;
    return true;
}

bool isPort(const QString &text)
{
    return isDecimal(text, PORT_LIMIT, 65535);
}

QString cellName(const char *grid, int col, int row, const QString &text)
{
    return QStringLiteral("%1 cell (%2, %3) \"%4\"").arg(QLatin1String(grid)).arg(col).arg(row).arg(text);
}

// Rows 0 to n-2 filled (their first column never empty), row n-1 empty.
Violation shapeViolation(const char *name, const widgets::StringGrid &grid)
{
    const int rows = grid.RowCount();
    if (rows < 1)
        return QStringLiteral("%1 has %2 rows").arg(QLatin1String(name)).arg(rows);
    if (grid.FixedRows() != 0)
        return QStringLiteral("%1 has %2 fixed rows").arg(QLatin1String(name)).arg(grid.FixedRows());
    for (int col = 0; col < grid.ColCount(); ++col)
        if (!grid.Cells(col, rows - 1).isEmpty())
            return QStringLiteral("%1 trailing row not empty: ").arg(QLatin1String(name))
                + cellName(name, col, rows - 1, grid.Cells(col, rows - 1));
    for (int row = 0; row < rows - 1; ++row)
        if (grid.Cells(0, row).isEmpty())
            return QStringLiteral("%1 row %2 of %3 empty before the trailing row")
                .arg(QLatin1String(name))
                .arg(row)
                .arg(rows);
    return std::nullopt;
}

QString rowText(const widgets::StringGrid &grid, int row)
{
    QStringList texts;
    for (int col = 0; col < grid.ColCount(); ++col)
        texts << grid.Cells(col, row);
    return texts.join(u'|');
}

QString dialogText(const TForm2 &dialog)
{
    return QStringList{dialog.IP_ADDRESS->text(),
                       dialog.MASK_ADDRESS->text(),
                       dialog.GW_ADDRESS->text(),
                       dialog.NTP_ADDRESS->text(),
                       dialog.HOSTNAME->text(),
                       dialog.MAC_ADDRESS->text(),
                       QString::number(dialog.DHCP->isChecked()),
                       QString::number(dialog.NTP->isChecked())}
        .join(u'|');
}

} // namespace

Violation unitListViolation(const TForm1 &mainWindow)
{
    const widgets::StringGrid &grid = *mainWindow.Unit_Grid;
    if (auto violation = shapeViolation("Unit_Grid", grid))
        return violation;
    QSet<QString> listed;
    for (int row = 0; row < grid.RowCount() - 1; ++row) {
        const QString ip = grid.Cells(UNIT_IP, row);
        if (!isDottedQuad(ip))
            return cellName("Unit_Grid", UNIT_IP, row, ip);
        if (listed.contains(ip))
            return QStringLiteral("Unit_Grid lists %1 twice").arg(ip);
        listed.insert(ip);
        for (const int col : {UNIT_SOURCE_PORT, UNIT_LOCAL_PORT})
            if (!isPort(grid.Cells(col, row)))
                return cellName("Unit_Grid", col, row, grid.Cells(col, row));
    }
    return std::nullopt;
}

Violation logViolation(const TForm1 &mainWindow)
{
    const widgets::StringGrid &grid = *mainWindow.Log_Grid;
    if (auto violation = shapeViolation("Log_Grid", grid))
        return violation;
    for (int row = 0; row < grid.RowCount() - 1; ++row) {
        const std::array<QString, LOG_COLUMNS> cells{grid.Cells(LOG_TIME, row), grid.Cells(LOG_IP, row),
                                                     grid.Cells(LOG_PORT, row), grid.Cells(LOG_MESSAGE, row)};
        if (cells[LOG_TIME].size() > LOG_TIME_LIMIT)
            return cellName("Log_Grid", LOG_TIME, row, cells[LOG_TIME]);
        if (!isDottedQuad(cells[LOG_IP]))
            return cellName("Log_Grid", LOG_IP, row, cells[LOG_IP]);
        if (!isPort(cells[LOG_PORT]))
            return cellName("Log_Grid", LOG_PORT, row, cells[LOG_PORT]);
        if (cells[LOG_MESSAGE].size() > int(unitlink::UNIT_NAME_LIMIT))
            return cellName("Log_Grid", LOG_MESSAGE, row, cells[LOG_MESSAGE]);
    }
    return std::nullopt;
}

Violation dialogViolation(const TForm2 &dialog)
{
    const std::pair<const char *, const widgets::IpAddressEdit *> fields[] = {{"IP_ADDRESS", dialog.IP_ADDRESS},
                                                                              {"MASK_ADDRESS", dialog.MASK_ADDRESS},
                                                                              {"GW_ADDRESS", dialog.GW_ADDRESS},
                                                                              {"NTP_ADDRESS", dialog.NTP_ADDRESS}};
    for (const auto &[name, field] : fields)
        if (!isDottedQuad(field->text()))
            return QStringLiteral("%1 shows \"%2\"").arg(QLatin1String(name), field->text());
    if (dialog.HOSTNAME->text().size() > int(unitlink::HOST_NAME_LIMIT))
        return QStringLiteral("HOSTNAME shows \"%1\"").arg(dialog.HOSTNAME->text());
    if (dialog.MAC_ADDRESS->text().size() != MAC_TEXT_SIZE)
        return QStringLiteral("MAC_ADDRESS shows \"%1\"").arg(dialog.MAC_ADDRESS->text());
    return std::nullopt;
}

Snapshot Snapshot::of(const TForm1 &mainWindow, const TForm2 &dialog)
{
    const widgets::StringGrid &log = *mainWindow.Log_Grid;
    const widgets::StringGrid &units = *mainWindow.Unit_Grid;
    return {log.RowCount(), units.RowCount(), rowText(log, log.RowCount() - 2), rowText(units, units.RowCount() - 2),
            dialogText(dialog)};
}

} // namespace fuzzcheck
