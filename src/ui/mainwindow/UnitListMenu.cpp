/*
 * Builds the unit list's context menu and fills it anew at each opening. popup() fixes the address
 * under the pointer, and copyAddress() later uses that text without looking at the list again. The
 * units window is only asked for by a signal, which the owner of that window answers.
 */
#include "ui/mainwindow/UnitListMenu.h"

#include "core/session/UnitList.h"
#include "core/session/UnlistedUnits.h"
#include "ui/grids/GridView.h"
#include "ui/shell/ErrorBox.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>

namespace ui {

UnitListMenu::UnitListMenu(GridView &grid, const core::UnitList &units)
    : QObject(&grid)
    , m_grid(grid)
    , m_units(units)
{
    menu = new QMenu(&grid);
    menu->setObjectName(QStringLiteral("unitListMenu"));
    copyAddressAction = menu->addAction(QStringLiteral("Copy address"));
    copyAddressAction->setObjectName(QStringLiteral("copyUnitAddressAction"));
    allUnitsAction = menu->addAction(QStringLiteral("All units..."));
    allUnitsAction->setObjectName(QStringLiteral("allUnitsAction"));
    allUnitsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
    m_unlistedSeparator = menu->addSeparator();
    unlistedAction = menu->addAction(QString());
    unlistedAction->setObjectName(QStringLiteral("unlistedUnitsAction"));
    // A line to read, not to choose; showUnlistedCount() gives it its text.
    unlistedAction->setEnabled(false);
    showUnlistedCount();
    connect(copyAddressAction, &QAction::triggered, this, [this] { runHandler([this] { copyAddress(); }); });
    connect(allUnitsAction, &QAction::triggered, this, &UnitListMenu::allUnitsRequested);
    connect(&grid, &GridView::contextMenuRequested, this, [this](QPoint at) { runHandler([&] { popup(at); }); });
}

void UnitListMenu::popup(QPoint at)
{
    const QModelIndex cell = m_grid.indexAt(at);
    const int row = cell.isValid() ? cell.row() : -1;
    // The grid has an empty row after its units, so a valid cell is not enough: with three units,
    // row 3 is valid but holds none.
    const bool onUnit = row >= 0 && std::size_t(row) < m_units.size();
    m_address = onUnit ? QString::fromStdString(m_units.at(std::size_t(row)).address.text()) : QString();
    copyAddressAction->setEnabled(onUnit);
    showUnlistedCount();
    // QMenu::popup() returns at once, before anything is chosen, so the address has to be kept in
    // a member. The point is relative to the viewport, not to the grid's frame.
    menu->popup(m_grid.viewport()->mapToGlobal(at));
}

void UnitListMenu::showUnlistedCount()
{
    const std::uint64_t unlisted = m_units.overflowCount();
    unlistedAction->setText(core::unlistedUnitsText(unlisted, m_units.limit()));
    unlistedAction->setVisible(unlisted != 0);
    m_unlistedSeparator->setVisible(unlisted != 0);
}

void UnitListMenu::copyAddress()
{
    // Without a unit the clipboard keeps what it holds.
    if (!m_address.isEmpty())
        QGuiApplication::clipboard()->setText(m_address);
}

} // namespace ui
