/*
 * Reads the texts the two windows show and checks their form, without knowing which datagrams put
 * them there. The grid checks first settle the shape, filled rows and then an empty one, and then
 * go through the filled rows cell by cell; the dialog check does the same for its fields.
 * Snapshot::of flattens the same texts into counts and strings, so that a caller can compare the
 * windows before and after a datagram.
 */
#include "WindowInvariants.h"

#include "core/message/UnitMessage.h"
#include "ui/dialog/UnitSettingsDialog.h"
#include "ui/grids/EventLogModel.h"
#include "ui/grids/GridView.h"
#include "ui/grids/UnitListModel.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/widgets/IpAddressEdit.h"
#include "ui/widgets/MaskedEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSet>
#include <QStringList>

#include <array>

namespace fuzzcheck {
namespace {

constexpr int DOTTED_LIMIT = 15;  // 255.255.255.255
constexpr int PORT_LIMIT = 5;     // 65535
constexpr int LOG_TIME_LIMIT = 8; // hh:nn:ss
constexpr int MAC_TEXT_SIZE = 17;

using ui::EventLogModel;
using ui::UnitListModel;

// Accepts one spelling per number: with 3 digits and 255 as limits, "0" and "255" pass, while "",
// "007" and "256" fail. The digit limit is tested before toInt(), so the short texts used here
// cannot overflow it.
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
    // split() keeps empty parts: "1..2.3" gives four, and isDecimal refuses the empty one; "1.2.3"
    // gives three and fails on the count.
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

// The cell's text goes in last, because a later arg() would replace a %1 that the text itself
// contains.
QString cellName(const char *grid, int col, int row, const QString &text)
{
    return QStringLiteral("%1 cell (%2, %3) \"%4\"").arg(QLatin1String(grid)).arg(col).arg(row).arg(text);
}

// Rows 0 to n-2 filled (their first column never empty), row n-1 empty.
Violation shapeViolation(const char *name, const ui::GridView &grid)
{
    const int rows = grid.rowCount();
    // Must come first: with no rows, the trailing row's index below would be -1. A single row is
    // valid and means an empty grid.
    if (rows < 1)
        return QStringLiteral("%1 has %2 rows").arg(QLatin1String(name)).arg(rows);
    for (int col = 0; col < grid.columnCount(); ++col)
        if (!grid.cell(col, rows - 1).isEmpty())
            return QStringLiteral("%1 trailing row not empty: ").arg(QLatin1String(name))
                   + cellName(name, col, rows - 1, grid.cell(col, rows - 1));
    for (int row = 0; row < rows - 1; ++row)
        if (grid.cell(0, row).isEmpty())
            return QStringLiteral("%1 row %2 of %3 empty before the trailing row")
                .arg(QLatin1String(name))
                .arg(row)
                .arg(rows);
    return std::nullopt;
}

QString rowText(const ui::GridView &grid, int row)
{
    QStringList texts;
    for (int col = 0; col < grid.columnCount(); ++col)
        texts << grid.cell(col, row);
    return texts.join(u'|');
}

// One string for all fields, so a single comparison notices a change in any of them; a check box
// adds 1 or 0.
QString dialogText(const ui::UnitSettingsDialog &dialog)
{
    return QStringList{dialog.ipEdit->text(),
                       dialog.netmaskEdit->text(),
                       dialog.gatewayEdit->text(),
                       dialog.ntpServerEdit->text(),
                       dialog.hostNameEdit->text(),
                       dialog.macEdit->text(),
                       QString::number(dialog.dhcpCheck->isChecked()),
                       QString::number(dialog.ntpCheck->isChecked())}
        .join(u'|');
}

} // namespace

Violation unitListViolation(const ui::MainWindow &mainWindow)
{
    const ui::GridView &grid = *mainWindow.unitList;
    if (auto violation = shapeViolation("unitList", grid))
        return violation;
    // Comparing texts is enough to find a repeated address: isDottedQuad has already refused
    // leading zeros, so each address has one spelling.
    QSet<QString> listed;
    for (int row = 0; row < grid.rowCount() - 1; ++row) {
        const QString ip = grid.cell(UnitListModel::ADDRESS, row);
        if (!isDottedQuad(ip))
            return cellName("unitList", UnitListModel::ADDRESS, row, ip);
        if (listed.contains(ip))
            return QStringLiteral("unitList lists %1 twice").arg(ip);
        listed.insert(ip);
        for (const int col : {UnitListModel::SOURCE_PORT, UnitListModel::LOCAL_PORT})
            if (!isPort(grid.cell(col, row)))
                return cellName("unitList", col, row, grid.cell(col, row));
    }
    return std::nullopt;
}

// Sees only rows the grid already shows. Appended rows still waiting are covered once they are
// shown, which Snapshot::of brings about.
Violation logViolation(const ui::MainWindow &mainWindow)
{
    const ui::GridView &grid = *mainWindow.eventLog;
    if (auto violation = shapeViolation("eventLog", grid))
        return violation;
    for (int row = 0; row < grid.rowCount() - 1; ++row) {
        std::array<QString, EventLogModel::COLUMN_COUNT> cells;
        for (int col = 0; col < EventLogModel::COLUMN_COUNT; ++col)
            cells[std::size_t(col)] = grid.cell(col, row);
        if (cells[EventLogModel::TIME].size() > LOG_TIME_LIMIT)
            return cellName("eventLog", EventLogModel::TIME, row, cells[EventLogModel::TIME]);
        if (!isDottedQuad(cells[EventLogModel::SENDER]))
            return cellName("eventLog", EventLogModel::SENDER, row, cells[EventLogModel::SENDER]);
        if (!isPort(cells[EventLogModel::PORT]))
            return cellName("eventLog", EventLogModel::PORT, row, cells[EventLogModel::PORT]);
        if (cells[EventLogModel::MESSAGE].size() > int(core::UNIT_NAME_LIMIT))
            return cellName("eventLog", EventLogModel::MESSAGE, row, cells[EventLogModel::MESSAGE]);
    }
    return std::nullopt;
}

Violation dialogViolation(const ui::UnitSettingsDialog &dialog)
{
    const std::pair<const char *, const ui::IpAddressEdit *> fields[] = {{"ipEdit", dialog.ipEdit},
                                                                         {"netmaskEdit", dialog.netmaskEdit},
                                                                         {"gatewayEdit", dialog.gatewayEdit},
                                                                         {"ntpServerEdit", dialog.ntpServerEdit}};
    // An empty field is a violation too, since it does not split into four parts.
    for (const auto &[name, field] : fields)
        if (!isDottedQuad(field->text()))
            return QStringLiteral("%1 shows \"%2\"").arg(QLatin1String(name), field->text());
    if (dialog.hostNameEdit->text().size() > int(core::HOST_NAME_LIMIT))
        return QStringLiteral("hostNameEdit shows \"%1\"").arg(dialog.hostNameEdit->text());
    // The length must match exactly, so an empty or partly shown address fails as well as one too
    // long.
    if (dialog.macEdit->text().size() != MAC_TEXT_SIZE)
        return QStringLiteral("macEdit shows \"%1\"").arg(dialog.macEdit->text());
    return std::nullopt;
}

// Although the window is passed as const, this changes what its log shows. Callers that compare
// row counts need both counts taken through here.
Snapshot Snapshot::of(const ui::MainWindow &mainWindow, const ui::UnitSettingsDialog &dialog)
{
    // The log shows appended rows a little later, all at once: the
    // snapshot takes them in now, as the window will.
    mainWindow.eventLogModel->showAppendedRows();
    const ui::GridView &log = *mainWindow.eventLog;
    const ui::GridView &units = *mainWindow.unitList;
    // The order must follow the members of Snapshot: swapped counts or texts have the same types
    // and would still compile. The last filled row is at rowCount() - 2, so 3 rows give row 1; a
    // grid with just its empty row is asked for row -1.
    return {log.rowCount(), units.rowCount(), rowText(log, log.rowCount() - 2), rowText(units, units.rowCount() - 2),
            dialogText(dialog)};
}

} // namespace fuzzcheck
