#include "ui/widgets/DesignFont.h"

#include <QFontInfo>
#include <QStringList>
#include <QTest>

// The design's fonts are made with the first of their stand-ins that is
// installed, no longer left to Qt's substitution: they must still be the
// fonts that substitution gave, in the same size and weight.
class TestDesignFont final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameAsQtSubstitution_data();
    void sameAsQtSubstitution();
};

void TestDesignFont::sameAsQtSubstitution_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("standIns");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("bold");

    const QStringList sansSerif{"Liberation Sans", "Arial", "DejaVu Sans"};
    const QStringList arial{"Liberation Sans", "DejaVu Sans"};
    const QStringList verdana{"DejaVu Sans"};
    QTest::newRow("window") << "MS Sans Serif" << sansSerif << 11 << false;
    QTest::newRow("dialog box") << "MS Sans Serif" << sansSerif << 11 << true;
    QTest::newRow("field caption") << "MS Sans Serif" << sansSerif << 16 << true;
    QTest::newRow("column caption") << "Arial" << arial << 11 << true;
    QTest::newRow("grid") << "Verdana" << verdana << 11 << false;
    QTest::newRow("MAC field") << "Verdana" << verdana << 13 << false;
}

void TestDesignFont::sameAsQtSubstitution()
{
    QFETCH(QString, family);
    QFETCH(QStringList, standIns);
    QFETCH(int, pixelSize);
    QFETCH(bool, bold);

    // Qt's own choice, on a family name of its own so that no substitution
    // set here reaches the font under test.
    const QString alias = QStringLiteral("pellar-test ") + family;
    QFont::insertSubstitutions(alias, QStringList{family} + standIns);
    QFont substituted(alias);
    substituted.setPixelSize(pixelSize);
    substituted.setBold(bold);

    const QFontInfo designed(ui::designFont(family.toLatin1().constData(), pixelSize, bold));
    const QFontInfo expected(substituted);
    QCOMPARE(designed.family(), expected.family());
    QCOMPARE(designed.styleName(), expected.styleName());
    QCOMPARE(designed.pixelSize(), pixelSize);
    QCOMPARE(designed.bold(), bold);
}

QTEST_MAIN(TestDesignFont)
#include "tst_designfont.moc"
