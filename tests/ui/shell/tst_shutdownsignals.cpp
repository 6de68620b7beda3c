// An ending signal while the settings dialog runs its own event loop: the
// dialog is rejected and its loop ends first, then the main window closes as
// its close box would close it, saving the placement.

#include "AppFixture.h"
#include "ui/placement/WindowPlacementStore.h"
#include "ui/shell/ShutdownSignals.h"

#include <QTimer>

#include <csignal>
#include <memory>

class TestShutdownSignals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<AppFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void signalWithTheDialogOpen_data();
    void signalWithTheDialogOpen();
    void signalWithNoDialog();

private:
    std::unique_ptr<AppFixture> m_fixture;
};

void TestShutdownSignals::signalWithTheDialogOpen_data()
{
    QTest::addColumn<int>("signal");

    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void TestShutdownSignals::signalWithTheDialogOpen()
{
    QFETCH(int, signal);
    AppFixture &f = *m_fixture;
    ui::ShutdownSignals signals;
    signals.setMainWindow(*f.mainWindow);
    bool raisedInDialog = false;
    QTimer::singleShot(0, f.dialog, [&] {
        raisedInDialog = f.dialog->isVisible();
        ::raise(signal);
    });

    f.mainWindow->openSettings(); // returns once the dialog's loop has ended

    QVERIFY(raisedInDialog);
    QCOMPARE(f.dialog->result(), int(QDialog::Rejected));
    QVERIFY(!f.dialog->isVisible());
    // Closed only after the dialog's loop has given control back.
    QVERIFY(f.mainWindow->isVisible());
    QTRY_VERIFY(!f.mainWindow->isVisible());
    QVERIFY(f.mainWindow->placementStore->isSaved());
}

void TestShutdownSignals::signalWithNoDialog()
{
    AppFixture &f = *m_fixture;
    ui::ShutdownSignals signals;
    signals.setMainWindow(*f.mainWindow);

    ::raise(SIGTERM);

    QTRY_VERIFY(!f.mainWindow->isVisible());
    QVERIFY(f.mainWindow->placementStore->isSaved());
    QVERIFY(f.boxTexts.isEmpty());
}

QTEST_MAIN(TestShutdownSignals)
#include "tst_shutdownsignals.moc"
