#pragma once
// The unit list's context menu: "Copy address" for the unit under the
// pointer, "All units..." for the units window, and, once a full list has turned units away, how many answers it
// turned away. The right click that opens it picks that unit as well, as it
// always has (the main window does that on the button's release).

#include <QObject>
#include <QPoint>
#include <QString>

class QAction;
class QMenu;

namespace core {
class UnitList;
}

namespace ui {

class GridView;

class UnitListMenu final : public QObject
{
    Q_OBJECT

public:
    // Opens on the grid's context-menu requests; owned by the grid.
    UnitListMenu(GridView &grid, const core::UnitList &units);

    // For a point in the grid's viewport: "Copy address" copies the address
    // of the unit under it, or is disabled when no unit is there.
    void popup(QPoint at);
    void copyAddress();

    QMenu *menu = nullptr;
    QAction *copyAddressAction = nullptr;
    QAction *allUnitsAction = nullptr;
    QAction *unlistedAction = nullptr;

Q_SIGNALS:
    void allUnitsRequested();

private:
    void showUnlistedCount();

    GridView &m_grid;
    const core::UnitList &m_units;
    QAction *m_unlistedSeparator = nullptr;
    // Taken when the menu opened: a discovery may empty the list meanwhile.
    QString m_address;
};

} // namespace ui
