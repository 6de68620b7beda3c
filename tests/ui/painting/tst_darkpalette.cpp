// Both windows under a dark desktop palette: where a background colour is
// fixed, the text on it is fixed too, so that nothing is drawn light on the
// pale yellow or in the log's fixed colours on a dark cell.

#include "AppFixture.h"
#include "TestDatagrams.h"

#include <QCheckBox>
#include <QLabel>
#include <QStyleFactory>

#include <memory>

namespace {

const QColor TEXT_ON_PALE_YELLOW(0, 0, 0);
const QColor LOG_BACKGROUND(255, 255, 255);
// Anti-aliasing blends a text's edge into its background; its core stays
// this close to the pen's colour.
constexpr int DARK_INK_GRAY = 80;

QPalette darkPalette()
{
    QPalette dark;
    const QColor window(53, 53, 53);
    const QColor base(35, 35, 35);
    const QColor light(230, 230, 230);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, light);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, window);
    dark.setColor(QPalette::Text, light);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, light);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    return dark;
}

int darkestGray(const QImage &image)
{
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

} // namespace

class TestDarkPalette : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Fusion draws with the palette it is given, as a desktop's dark theme would.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setPalette(darkPalette());
    }
    void init() { m_fixture = std::make_unique<AppFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void dialogTextOnPaleYellowIsDark();
    void logCellsKeepTheirBackground();

private:
    std::unique_ptr<AppFixture> m_fixture;
};

void TestDarkPalette::dialogTextOnPaleYellowIsDark()
{
    ui::UnitSettingsDialog &dialog = *m_fixture->dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QImage shown = dialog.grab().toImage();

    QList<QWidget *> texts;
    for (QLabel *label : dialog.findChildren<QLabel *>())
        texts << label;
    for (QCheckBox *box : dialog.findChildren<QCheckBox *>())
        texts << box;
    QCOMPARE(texts.size(), 9); // seven labels and two check boxes
    for (QWidget *text : texts) {
        const QString name = text->property("text").toString();
        QCOMPARE(text->palette().color(QPalette::WindowText), TEXT_ON_PALE_YELLOW);
        const int darkest = darkestGray(shown.copy(text->geometry()));
        QVERIFY2(darkest <= DARK_INK_GRAY, qPrintable(QStringLiteral("%1: darkest gray %2").arg(name).arg(darkest)));
    }
    dialog.hide();
}

void TestDarkPalette::logCellsKeepTheirBackground()
{
    AppFixture &f = *m_fixture;
    f.session->handleDatagram(receivedFrom("127.0.0.3", core::UNIT_PORT, "7B C8 7D 55"));
    ui::GridView &log = *f.mainWindow->eventLog;
    QTRY_COMPARE(log.cell(0, 0).isEmpty(), false);
    QCoreApplication::processEvents();
    const QImage cells = log.viewport()->grab().toImage();

    // Below the rows, and the message cell's ink: dark on the fixed white.
    const QRect message = log.cellRect(3, 0);
    QCOMPARE(QColor(cells.pixel(cells.width() - 2, cells.height() - 2)), LOG_BACKGROUND);
    QCOMPARE(QColor(cells.pixel(message.right() - 1, message.top() + 1)), LOG_BACKGROUND);
    QVERIFY(darkestGray(cells.copy(message)) <= DARK_INK_GRAY);
}

QTEST_MAIN(TestDarkPalette)
#include "tst_darkpalette.moc"
