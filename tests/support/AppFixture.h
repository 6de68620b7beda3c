#pragma once
// The two windows wired as start-up wires them, with the error boxes caught
// instead of shown, for tests that drive the windows offscreen.

#include "UnitEditDevice.h"
#include "UnitMain.h"
#include "shell/ErrorBox.h"

#include <QApplication>
#include <QStringList>
#include <QTest>

#include <memory>

struct AppFixture {
    AppFixture()
    {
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

    std::unique_ptr<TForm1> form1;
    TForm2 *form2 = nullptr;
    QStringList boxTitles;
    QStringList boxTexts;
};
