#pragma once
// A top-level window shaped like the main window (client area 708 x 328,
// object name Form1) that keeps a stored placement and is centred, as the main
// window is, when the storage places it nowhere else.

#include "shell/FormStorage.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QWidget>

class PlacementTestForm final : public QWidget
{
public:
    static constexpr QSize DESIGNED_CLIENT_SIZE{708, 328};

    PlacementTestForm(shell::FormStorage::KeyOpener openKey, shell::FormStorage::DisplayProbe display)
    {
        setObjectName(QStringLiteral("Form1"));
        resize(DESIGNED_CLIENT_SIZE);
        storage = new shell::FormStorage(this, std::move(openKey), std::move(display));
        storage->setObjectName(QStringLiteral("JvFormStorage1"));
        storage->setCentredByDefault(true);
    }

    shell::FormStorage *storage = nullptr;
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
