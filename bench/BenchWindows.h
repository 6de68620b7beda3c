#pragma once
// Both windows wired as start-up wires them, shown on the offscreen platform.
// The main window binds the listening port, so only one may exist at a time.

#include "UnitEditDevice.h"
#include "UnitMain.h"

#include <QCoreApplication>

#include <memory>

namespace bench {

struct BenchWindows {
    BenchWindows()
        : form1(std::make_unique<TForm1>())
    {
        form2 = new TForm2(*form1, form1.get());
        form1->setEditDevice(form2);
        form1->openDeliveries();
        form1->show();
        QCoreApplication::processEvents();
    }

    int loggedRows() const { return form1->Log_Grid->RowCount() - 1; }

    std::unique_ptr<TForm1> form1;
    TForm2 *form2 = nullptr;
};

} // namespace bench
