// Where a restored rectangle goes on today's screens, without a window.

#include "core/placement/PlacementFit.h"

#include <QTest>

#include <limits>

using namespace core;

namespace core {
// QCOMPARE finds this overload through the namespace of its argument and prints both rectangles as
// text when they differ. The returned buffer is allocated by QTest::toString and released by
// QTest.
char *toString(const PlacementRect &rect)
{
    return QTest::toString(normalRectText(rect));
}
} // namespace core

// Needed for the rectangle to travel through the stored and expected columns.
Q_DECLARE_METATYPE(core::PlacementRect)

namespace {

// QRect takes x, y, width and height, whereas the PlacementRect rows give left, top, right and
// bottom. Right and bottom lie one past the last pixel, so the whole screen is 0, 0, 1280, 1024
// there.
constexpr QRect SCREEN(0, 0, 1280, 1024);
// A smaller second screen to the right of the first.
constexpr QRect RIGHT_SCREEN(1280, 0, 1024, 768);
constexpr QSize NO_MINIMUM(0, 0);
constexpr int LOWEST = std::numeric_limits<int>::min();
constexpr int HIGHEST = std::numeric_limits<int>::max();

using Areas = QList<QRect>;

} // namespace

// fit works with the origin at 0,0 and varies the screens and the minimum size; workAreaOrigin
// keeps one screen and varies the origin.
class TestPlacementFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fit_data();
    void fit();
    void workAreaOrigin_data();
    void workAreaOrigin();
};

void TestPlacementFit::fit_data()
{
    QTest::addColumn<PlacementRect>("stored");
    QTest::addColumn<Areas>("areas");
    QTest::addColumn<QSize>("minimum");
    QTest::addColumn<PlacementRect>("expected");

    const Areas one{SCREEN};
    const Areas two{SCREEN, RIGHT_SCREEN};

    // The size of 708 x 366 is kept and the rectangle pushed back to the nearest corner: 1280 -
    // 708 = 572 and 1024 - 366 = 658.
    QTest::newRow("saved on a monitor that is gone")
        << PlacementRect{5000, 4000, 5708, 4366} << one << NO_MINIMUM << PlacementRect{572, 658, 1280, 1024};
    QTest::newRow("above and left of the screen")
        << PlacementRect{-3000, -3000, -2292, -2634} << one << NO_MINIMUM << PlacementRect{0, 0, 708, 366};
    QTest::newRow("damaged store") << PlacementRect{-99999, -99999, 99999999, 99999999} << one << NO_MINIMUM
                                   << PlacementRect{0, 0, 1280, 1024};
    // The width here is 4294967295, which no int holds, so the size must not be computed in plain
    // int.
    QTest::newRow("extreme values") << PlacementRect{LOWEST, LOWEST, HIGHEST, HIGHEST} << one << NO_MINIMUM
                                    << PlacementRect{0, 0, 1280, 1024};
    QTest::newRow("on the screen") << PlacementRect{120, 80, 828, 446} << one << NO_MINIMUM
                                   << PlacementRect{120, 80, 828, 446};
    // The bottom may hang out of the area, here at 1266 against 1024, as long as the top edge lies
    // inside and enough of the width shows.
    QTest::newRow("below the bottom, title bar on the screen")
        << PlacementRect{300, 900, 1008, 1266} << one << NO_MINIMUM << PlacementRect{300, 900, 1008, 1266};

    // How much must show to be caught.
    QTest::newRow("100 pixels inside at the right")
        << PlacementRect{1180, 100, 1888, 466} << one << NO_MINIMUM << PlacementRect{1180, 100, 1888, 466};
    // Only 1280 - 1181 = 99 columns show, one too few, so the right edge is pulled in to 1280. The
    // top stays at 100 because the height already fits.
    QTest::newRow("99 pixels inside at the right")
        << PlacementRect{1181, 100, 1889, 466} << one << NO_MINIMUM << PlacementRect{572, 100, 1280, 466};
    QTest::newRow("100 pixels inside at the left")
        << PlacementRect{-608, 100, 100, 466} << one << NO_MINIMUM << PlacementRect{-608, 100, 100, 466};
    // The right edge at 99 leaves 99 columns showing, so the left edge moves to 0 and the width of
    // 708 stays.
    QTest::newRow("99 pixels inside at the left")
        << PlacementRect{-609, 100, 99, 466} << one << NO_MINIMUM << PlacementRect{0, 100, 708, 466};
    QTest::newRow("top edge on the area's first row")
        << PlacementRect{120, 0, 828, 366} << one << NO_MINIMUM << PlacementRect{120, 0, 828, 366};
    QTest::newRow("top edge a row above the area")
        << PlacementRect{120, -1, 828, 365} << one << NO_MINIMUM << PlacementRect{120, 0, 828, 366};
    // A single visible row is enough vertically; the limit of 100 applies to the width only.
    QTest::newRow("top edge on the area's last row")
        << PlacementRect{120, 1023, 828, 1389} << one << NO_MINIMUM << PlacementRect{120, 1023, 828, 1389};
    QTest::newRow("top edge just below the area")
        << PlacementRect{120, 1024, 828, 1390} << one << NO_MINIMUM << PlacementRect{120, 658, 828, 1024};

    // Too large for the area.
    QTest::newRow("as large as the area")
        << PlacementRect{0, 0, 1280, 1024} << one << NO_MINIMUM << PlacementRect{0, 0, 1280, 1024};
    // The width of 1400 is cut to 1280, which forces the left edge to 0; top and height are
    // untouched.
    QTest::newRow("wider than the area") << PlacementRect{100, 100, 1500, 500} << one << NO_MINIMUM
                                         << PlacementRect{0, 100, 1280, 500};
    QTest::newRow("taller than the area")
        << PlacementRect{100, -50, 808, 1100} << one << NO_MINIMUM << PlacementRect{100, 0, 808, 1024};
    // The minimum wins over the area, so the result is 1400 wide and sticks out 120 pixels at the
    // right. The height still shrinks to 1024, as 300 is below that.
    QTest::newRow("minimum size wider than the area") << PlacementRect{-99999, -99999, 99999999, 99999999} << one
                                                      << QSize(1400, 300) << PlacementRect{0, 0, 1400, 1024};
    // A minimum of 1000 is less than the area's 1280, so it changes nothing and the width is cut
    // to the area.
    QTest::newRow("minimum size within the area")
        << PlacementRect{100, 100, 1500, 500} << one << QSize(1000, 300) << PlacementRect{0, 100, 1280, 500};

    // Several screens.
    QTest::newRow("on the second screen")
        << PlacementRect{1400, 100, 2108, 466} << two << NO_MINIMUM << PlacementRect{1400, 100, 2108, 466};
    // The same rectangle as in the row before, which shows that the result depends on the screens
    // present now.
    QTest::newRow("on the second screen, now gone")
        << PlacementRect{1400, 100, 2108, 466} << one << NO_MINIMUM << PlacementRect{572, 100, 1280, 466};
    // The top edge above the area triggers the move, and then both axes are brought fully inside.
    // The left edge becomes 2304 - 708 = 1596 although 304 columns were showing.
    QTest::newRow("moved within the second screen")
        << PlacementRect{2000, -50, 2708, 316} << two << NO_MINIMUM << PlacementRect{1596, 0, 2304, 366};
    // 80 x 284 pixels on the first screen, 628 x 28 on the second: the first
    // holds more, and there too little of the width shows.
    QTest::newRow("over two screens, the one holding most")
        << PlacementRect{1200, 740, 1908, 1106} << two << NO_MINIMUM << PlacementRect{572, 658, 1280, 1024};
    // The first area in the list counts as the primary, so swapping the two screens sends the
    // rectangle to the right one: 2304 - 708 = 1596 and 768 - 366 = 402.
    QTest::newRow("on no screen goes to the primary")
        << PlacementRect{5000, 4000, 5708, 4366} << Areas{RIGHT_SCREEN, SCREEN} << NO_MINIMUM
        << PlacementRect{1596, 402, 2304, 768};
    // With nothing to fit into, the stored rectangle comes back unchanged.
    QTest::newRow("no screens known") << PlacementRect{5000, 4000, 5708, 4366} << Areas{} << NO_MINIMUM
                                      << PlacementRect{5000, 4000, 5708, 4366};
}

void TestPlacementFit::fit()
{
    QFETCH(PlacementRect, stored);
    QFETCH(Areas, areas);
    QFETCH(QSize, minimum);
    QFETCH(PlacementRect, expected);
    // An origin of 0,0 makes stored and screen coordinates the same, so the rows can be read
    // directly against the areas.
    QCOMPARE(fitToScreens(stored, QPoint(0, 0), areas, minimum), expected);
}

// Stored rectangles leave out a panel at the top or left of the primary
// screen; the screens' areas do not.
void TestPlacementFit::workAreaOrigin_data()
{
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<PlacementRect>("stored");
    QTest::addColumn<PlacementRect>("expected");

    const QPoint panelAtTop(0, 30);
    const QPoint panelAtLeft(40, 0);
    // Stored top -20 is screen row 10, under the panel that ends at 30. It moves to row 30, which
    // is stored as 0.
    QTest::newRow("top edge under a panel at the top")
        << panelAtTop << PlacementRect{120, -20, 828, 346} << PlacementRect{120, 0, 828, 366};
    QTest::newRow("just below a panel at the top")
        << panelAtTop << PlacementRect{120, 0, 828, 366} << PlacementRect{120, 0, 828, 366};
    // Stored top 994 is screen row 1024, the first one below the area. The move puts the bottom at
    // 1024, so the top is 658 on the screen and 628 as stored.
    QTest::newRow("top edge just below the screen")
        << panelAtTop << PlacementRect{120, 994, 828, 1360} << PlacementRect{120, 628, 828, 994};
    // Stored right edge 99 is screen column 139, and the area starts at 40, so 99 columns show and
    // the rectangle is moved.
    QTest::newRow("99 pixels beside a panel at the left")
        << panelAtLeft << PlacementRect{-609, 100, 99, 466} << PlacementRect{0, 100, 708, 466};
    QTest::newRow("100 pixels beside a panel at the left")
        << panelAtLeft << PlacementRect{-608, 100, 100, 466} << PlacementRect{-608, 100, 100, 466};
}

void TestPlacementFit::workAreaOrigin()
{
    QFETCH(QPoint, origin);
    QFETCH(PlacementRect, stored);
    QFETCH(PlacementRect, expected);
    // Only the left and top edges move in, so a panel of 30 at the top leaves an area of 1280 x
    // 994 whose bottom is still at 1024.
    const QRect area = SCREEN.adjusted(origin.x(), origin.y(), 0, 0);
    QCOMPARE(fitToScreens(stored, origin, {area}, NO_MINIMUM), expected);
}

// Runs the slots under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestPlacementFit)
#include "tst_placementfit.moc"
