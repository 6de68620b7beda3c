/*
 * Renders a shape with a fill colour and a dotted outline to an image and checks its pixels. Three
 * points inside must have the fill colour, then the top and bottom rows are counted pixel by
 * pixel.
 */
#include "ui/widgets/StyledShape.h"

#include <QImage>
#include <QTest>

using ui::StyledShape;

class TestStyledShape final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dottedOutlineAroundFill();
};

void TestStyledShape::dottedOutlineAroundFill()
{
    const QColor paleYellow(255, 249, 206);
    StyledShape shape;
    shape.resize(211, 249);
    shape.setFillColor(paleYellow);
    shape.setOutlineStyle(Qt::DotLine);

    const QImage image = shape.grab().toImage();

    QCOMPARE(image.pixelColor(1, 1), paleYellow);
    QCOMPARE(image.pixelColor(105, 124), paleYellow);
    QCOMPARE(image.pixelColor(209, 247), paleYellow);
    // Dotted: every edge holds outline pixels with gaps of fill between them.
    int outlinePixels = 0;
    int gapPixels = 0;
    for (int x = 0; x < image.width(); ++x) {
        for (const int y : {0, image.height() - 1}) {
            const QColor pixel = image.pixelColor(x, y);
            outlinePixels += pixel == QColor(Qt::black) ? 1 : 0;
            gapPixels += pixel == paleYellow ? 1 : 0;
        }
    }
    // At a width of 211 the two rows hold 422 pixels, and each colour needs at least 106. The sum
    // below allows no third colour, such as a blended edge.
    QVERIFY(outlinePixels > image.width() / 2);
    QVERIFY(gapPixels > image.width() / 2);
    QCOMPARE(outlinePixels + gapPixels, 2 * image.width());
}

QTEST_MAIN(TestStyledShape)
#include "tst_styledshape.moc"
