// Work that waits for a window's first paint: it runs after the paint, not
// before it, once, and hooks added later run first.

#include "ui/shell/FirstPaint.h"

#include <QPaintEvent>
#include <QTest>
#include <QWidget>

namespace {

class CountingWindow final : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

} // namespace

class TestFirstPaint final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runsOnceAfterThePaintInReverseOrder();
};

void TestFirstPaint::runsOnceAfterThePaintInReverseOrder()
{
    CountingWindow window;
    QStringList runs;
    int paintsSeenByFirst = 0;
    ui::afterFirstPaint(window, [&] {
        runs << QStringLiteral("first added");
        paintsSeenByFirst = window.paints;
    });
    ui::afterFirstPaint(window, [&] { runs << QStringLiteral("last added"); });
    window.show();
    QTRY_COMPARE(runs.size(), 2);
    QCOMPARE(runs, (QStringList{QStringLiteral("last added"), QStringLiteral("first added")}));
    QCOMPARE(paintsSeenByFirst, 1);

    window.repaint();
    QCoreApplication::processEvents();
    QCOMPARE(window.paints, 2);
    QCOMPARE(runs.size(), 2);
}

QTEST_MAIN(TestFirstPaint)
#include "tst_firstpaint.moc"
