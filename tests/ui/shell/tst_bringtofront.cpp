// How the first instance's window comes to the front when a later start asks:
// a minimized window is restored to the state it had before, never reset to a
// normal one.

#include "ui/shell/WindowActivation.h"

#include <QWidget>
#include <QtTest>

class TestBringToFront final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void restoresWithoutLosingTheState_data();
    void restoresWithoutLosingTheState();
};

void TestBringToFront::restoresWithoutLosingTheState_data()
{
    QTest::addColumn<Qt::WindowStates>("before");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<Qt::WindowStates>("after");

    QTest::newRow("normal") << Qt::WindowStates(Qt::WindowNoState) << true << Qt::WindowStates(Qt::WindowActive);
    QTest::newRow("minimized") << Qt::WindowStates(Qt::WindowMinimized) << true << Qt::WindowStates(Qt::WindowActive);
    QTest::newRow("minimized from maximized")
        << (Qt::WindowMinimized | Qt::WindowMaximized) << true << (Qt::WindowMaximized | Qt::WindowActive);
    QTest::newRow("maximized") << Qt::WindowStates(Qt::WindowMaximized) << true
                               << (Qt::WindowMaximized | Qt::WindowActive);
    QTest::newRow("not yet shown") << Qt::WindowStates(Qt::WindowNoState) << false
                                   << Qt::WindowStates(Qt::WindowActive);
}

void TestBringToFront::restoresWithoutLosingTheState()
{
    QFETCH(Qt::WindowStates, before);
    QFETCH(bool, shown);
    QFETCH(Qt::WindowStates, after);

    QWidget window;
    window.setWindowState(before);
    if (shown)
        window.show();

    ui::bringToFront(window);
    QCOMPARE(window.windowState(), after);
    QVERIFY(window.isVisible());
}

QTEST_MAIN(TestBringToFront)
#include "tst_bringtofront.moc"
