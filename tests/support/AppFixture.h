#pragma once
// The program as a start makes it, its main window shown offscreen, with the
// error boxes caught instead of shown.

#include "core/placement/SettingsFormat.h"
#include "core/session/UnitSession.h"
#include "ui/dialog/UnitSettingsDialog.h"
#include "ui/grids/EventLogModel.h"
#include "ui/grids/GridView.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/shell/ErrorBox.h"
#include "ui/shell/ProgramStart.h"

#include <QApplication>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

struct AppFixture {
    explicit AppFixture(core::SessionKeeping keeping = {})
    {
        // A fresh settings store for each fixture: no placement from an
        // earlier test moves or resizes the window.
        QSettings::setPath(core::typedSettingsFormat(), QSettings::UserScope, settingsFolder.path());
        ui::setErrorBoxPresenter([this](const QString &title, const QString &text) {
            boxTitles << title;
            boxTexts << text;
        });
        program = ui::startProgram(core::openBoundSource, keeping);
        mainWindow = program.mainWindow.get();
        dialog = &mainWindow->settingsDialog();
        session = program.session.get();
        mainWindow->show();
        QCoreApplication::processEvents();
    }
    ~AppFixture()
    {
        program = {};
        ui::setErrorBoxPresenter({});
    }

    // The log takes in appended rows a little later, all at once; this
    // takes them in now.
    void showLoggedRows() const { mainWindow->eventLogModel->showAppendedRows(); }
    QStringList logRow(int row) const
    {
        showLoggedRows();
        return rowTexts(*mainWindow->eventLog, row);
    }
    QStringList unitRow(int row) const { return rowTexts(*mainWindow->unitList, row); }

    static QStringList rowTexts(const ui::GridView &grid, int row)
    {
        QStringList texts;
        for (int col = 0; col < grid.columnCount(); ++col)
            texts << grid.cell(col, row);
        return texts;
    }

    QTemporaryDir settingsFolder;
    ui::RunningProgram program;
    ui::MainWindow *mainWindow = nullptr;
    ui::UnitSettingsDialog *dialog = nullptr;
    core::UnitSession *session = nullptr;
    QStringList boxTitles;
    QStringList boxTexts;
};
