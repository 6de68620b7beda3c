/*
 * Checks how a line edit with the MAC address input mask shows text and draws its flat border. One
 * test sets text from a table and reads it back through text() and displayText(); the other
 * renders the widget to an image and compares single pixels with palette colours.
 */
#include "ui/widgets/MaskedEdit.h"

#include <QImage>
#include <QTest>

using ui::MaskedEdit;

class TestMaskedEdit final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void macText_data();
    void macText();
    void flatBorderIsOneLine();
};

void TestMaskedEdit::macText_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty shows every position blank") << ""
                                                      << "__-__-__-__-__-__";
    QTest::newRow("MAC text shown unchanged") << "00-1A-2B-3C-4D-5E"
                                              << "00-1A-2B-3C-4D-5E";
    QTest::newRow("lower case kept as given") << "00-1a-2b-3c-4d-5e"
                                              << "00-1a-2b-3c-4d-5e";
    QTest::newRow("literals may be left out") << "001A2B3C4D5E"
                                              << "00-1A-2B-3C-4D-5E";
    QTest::newRow("short text leaves blanks") << "00-1A"
                                              << "00-1A-__-__-__-__";
    QTest::newRow("blank marks stay blank") << "__-1A-__-3C-__-5E"
                                            << "__-1A-__-3C-__-5E";
    // The mask has 17 positions, six pairs and five dashes, so the 20 characters given lose the
    // last three.
    QTest::newRow("long text cut at 17") << "00-1A-2B-3C-4D-5E-6F"
                                         << "00-1A-2B-3C-4D-5E";
}

void TestMaskedEdit::macText()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);

    MaskedEdit edit(ui::MacAddressInputMask);
    // Every position is filled first, so a blank in the expected text proves that the second
    // setText clears old characters and does not merge into them.
    edit.setText(QStringLiteral("FF-FF-FF-FF-FF-FF"));
    edit.setText(input);

    QCOMPARE(edit.text(), expected);
    QCOMPARE(edit.displayText(), expected);
    QCOMPARE(edit.text().size(), 17);
}

void TestMaskedEdit::flatBorderIsOneLine()
{
    MaskedEdit edit(ui::MacAddressInputMask);
    edit.resize(144, 24);
    edit.setFlat(true);
    QVERIFY(edit.isFlat());

    const QImage image = edit.grab().toImage();
    const QColor border = edit.palette().color(QPalette::Dark);
    const QColor base = edit.palette().color(QPalette::Base);
    const int middle = image.height() / 2;
    for (const QPoint &edge :
         {QPoint(0, middle), QPoint(image.width() - 1, middle), QPoint(60, 0), QPoint(60, image.height() - 1)})
        QCOMPARE(image.pixelColor(edge).rgb(), border.rgb());
    // One pixel further in, the base colour must already show, so a border two pixels thick or a
    // bevel fails here.
    for (const QPoint &inside :
         {QPoint(1, middle), QPoint(image.width() - 2, middle), QPoint(60, 1), QPoint(60, image.height() - 2)})
        QCOMPARE(image.pixelColor(inside).rgb(), base.rgb());
}

QTEST_MAIN(TestMaskedEdit)
#include "tst_maskededit.moc"
