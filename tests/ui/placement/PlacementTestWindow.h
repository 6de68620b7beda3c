#pragma once
// A top-level window shaped like the main window (client area 708 x 328) that
// keeps its placement under the main window's key and is centred, as the main
// window is, when the storage places it nowhere else.

#include "ui/placement/WindowPlacementStore.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QWidget>

class PlacementTestWindow final : public QWidget
{
public:
    static constexpr QSize DESIGNED_CLIENT_SIZE{708, 328};

    PlacementTestWindow(ui::WindowPlacementStore::KeyOpener openKey, ui::WindowPlacementStore::DisplayProbe display)
    {
        // Not the key's name: the key is given, not taken from the window.
        setObjectName(QStringLiteral("placementTestWindow"));
        resize(DESIGNED_CLIENT_SIZE);
        storage = new ui::WindowPlacementStore(this, QStringLiteral("Form1"), std::move(openKey), std::move(display));
        storage->setObjectName(QStringLiteral("placementStore"));
        storage->setCentredByDefault(true);
    }

    ui::WindowPlacementStore *storage = nullptr;
    bool acceptClose = true;
    int showHandlerRuns = 0;
    bool restoredBeforeShowHandler = false;

protected:
    void showEvent(QShowEvent *) override
    {
        if (showHandlerRuns++ == 0)
            restoredBeforeShowHandler = storage->isRestored();
    }
    void closeEvent(QCloseEvent *event) override { event->setAccepted(acceptClose); }
};
