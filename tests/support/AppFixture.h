#pragma once
// The two windows wired as start-up wires them, with the error boxes caught
// instead of shown, for tests that drive the windows offscreen.

#include "UnitEditDevice.h"
#include "UnitMain.h"
#include "shell/ErrorBox.h"
#include "shell/SettingsFormat.h"

#include <QApplication>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

struct AppFixture {
    AppFixture()
    {
        // A fresh settings store for each fixture: no placement from an
        // earlier test moves or resizes the window.
        QSettings::setPath(shell::typedSettingsFormat(), QSettings::UserScope, settingsFolder.path());
        shell::setErrorBoxPresenter([this](const QString &title, const QString &text) {
            boxTitles << title;
            boxTexts << text;
        });
        form1 = std::make_unique<TForm1>();
        form2 = new TForm2(*form1, form1.get());
        form1->setEditDevice(form2);
        form1->openDeliveries();
        form1->show();
        QCoreApplication::processEvents();
    }
    ~AppFixture()
    {
        form1.reset();
        shell::setErrorBoxPresenter({});
    }

    QStringList logRow(int row) const
    {
        QStringList texts;
        for (int col = 0; col < 4; ++col)
            texts << form1->Log_Grid->Cells(col, row);
        return texts;
    }
    QStringList unitRow(int row) const
    {
        QStringList texts;
        for (int col = 0; col < 3; ++col)
            texts << form1->Unit_Grid->Cells(col, row);
        return texts;
    }

    QTemporaryDir settingsFolder;
    std::unique_ptr<TForm1> form1;
    TForm2 *form2 = nullptr;
    QStringList boxTitles;
    QStringList boxTexts;
};
