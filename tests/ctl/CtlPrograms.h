#pragma once
// The initTestCase of a test that runs pellar-ctl: what it runs is built, or
// the test fails once, naming what is missing, before any case runs.

#include "CtlRun.h"
#include "UnitSimProcess.h"

#include <QFile>
#include <QTest>

inline void verifyCtlBuilt()
{
    QVERIFY2(QFile::exists(ctlPath()), qPrintable(ctlPath() + " is missing; is PELLAR_BUILD_DIR set?"));
}

// pellar-ctl and the simulator whose units it talks to.
inline void verifyCtlAndSimulatorBuilt()
{
    verifyCtlBuilt();
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(QFile::exists(unitSimPath()), qPrintable(unitSimPath() + " is missing"));
}
