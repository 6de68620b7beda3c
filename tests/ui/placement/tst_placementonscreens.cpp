// A stored placement restored on real (offscreen) screens, as a changed
// monitor layout or a damaged store leaves it. The screens come from the
// layout the test is registered with (tests/support/screens): "single", one
// 1280 x 1024 screen, or "side_by_side", that screen and a 1024 x 768 one to
// its right. Each case seeds the store as an earlier run would have left it,
// perhaps on a screen that is gone now, and shows a fresh window.

#include "PlacementTestWindow.h"
#include "RectText.h"

#include "core/placement/SettingsFormat.h"
#include "ui/placement/PlacementGeometry.h"
#include "ui/shell/ErrorBox.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace {

constexpr QRect PRIMARY_SCREEN(0, 0, 1280, 1024);
constexpr QRect RIGHT_SCREEN(1280, 0, 1024, 768);
constexpr Qt::WindowStates SHOWN_STATES = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;
const QByteArray MAXIMIZED = "\"ShowCmd\"=dword:00000003\n";
// Where the second screen of the side-by-side layout was.
const QString ON_RIGHT_SCREEN = QStringLiteral("1400,100,2108,466");

bool sideBySide()
{
    return QGuiApplication::screens().size() == 2;
}

QScreen *rightScreen()
{
    return sideBySide() ? QGuiApplication::screens().at(1) : nullptr;
}

// Under the plain name and under today's resolution, as every save writes it.
QByteArray normalPosition(const QString &text)
{
    const QByteArray quoted = '"' + text.toLatin1() + "\"\n";
    return "\"NormPos\"=" + quoted + "\"NormPos(1280x1024)\"=" + quoted;
}

bool insideAScreen(const QRect &outer)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    return std::any_of(screens.cbegin(), screens.cend(),
                       [&](const QScreen *screen) { return screen->availableGeometry().contains(outer); });
}

} // namespace

class TestPlacementOnScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void restore_data();
    void restore();
    void minimumSizeWiderThanTheScreen();
    void maximized_data();
    void maximized();

private:
    std::unique_ptr<PlacementTestWindow> showSeeded(const QByteArray &values, QSize minimumClientSize = {});
    QVariant stored(const QString &name) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_boxes;
};

void TestPlacementOnScreens::initTestCase()
{
    // Run directly, the platform has its one default screen, where none of
    // the cases below means anything.
    QVERIFY2(QGuiApplication::primaryScreen()->geometry() == PRIMARY_SCREEN,
             "run through ctest, which sets the screens (tests/support/screens)");
    if (sideBySide())
        QCOMPARE(rightScreen()->geometry(), RIGHT_SCREEN);
}

void TestPlacementOnScreens::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QSettings::setPath(core::typedSettingsFormat(), QSettings::UserScope, m_dir->path());
    m_boxes.clear();
    ui::setErrorBoxPresenter([this](const QString &, const QString &text) { m_boxes.append(text); });
}

void TestPlacementOnScreens::cleanup()
{
    ui::setErrorBoxPresenter({});
    m_dir.reset();
}

std::unique_ptr<PlacementTestWindow> TestPlacementOnScreens::showSeeded(const QByteArray &values,
                                                                        QSize minimumClientSize)
{
    if (!QDir(m_dir->path()).mkpath(QStringLiteral("kelvra")))
        return nullptr;
    QFile file(m_dir->filePath(QStringLiteral("kelvra/LUMA-KIT.keys")));
    if (!file.open(QIODevice::WriteOnly) || file.write("[Form1]\n" + values) < 0)
        return nullptr;
    file.close();

    auto form = std::make_unique<PlacementTestWindow>(core::openUserSettingsKey, ui::primaryDisplayMetrics);
    if (minimumClientSize.isValid())
        form->setMinimumSize(minimumClientSize);
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

QVariant TestPlacementOnScreens::stored(const QString &name) const
{
    QSettings settings(core::typedSettingsFormat(), QSettings::UserScope, QStringLiteral("kelvra"),
                       QStringLiteral("LUMA-KIT"));
    return settings.value("Form1/" + name);
}

void TestPlacementOnScreens::restore_data()
{
    QTest::addColumn<QString>("normPos");
    QTest::addColumn<QRect>("expected"); // the outer rectangle shown
    QTest::addColumn<bool>("moved");

    QTest::newRow("saved on a monitor that is gone")
        << QStringLiteral("5000,4000,5708,4366") << QRect(572, 658, 708, 366) << true;
    QTest::newRow("on the screen") << QStringLiteral("120,80,828,446") << QRect(120, 80, 708, 366) << false;
    if (!sideBySide()) {
        QTest::newRow("title bar above the screen")
            << QStringLiteral("-3000,-3000,-2292,-2634") << QRect(0, 0, 708, 366) << true;
        QTest::newRow("damaged store") << QStringLiteral("-99999,-99999,99999999,99999999") << QRect(0, 0, 1280, 1024)
                                       << true;
        QTest::newRow("below the bottom, title bar on the screen")
            << QStringLiteral("300,900,1008,1266") << QRect(300, 900, 708, 366) << false;
        QTest::newRow("on the second screen, now gone") << ON_RIGHT_SCREEN << QRect(572, 100, 708, 366) << true;
        return;
    }
    QTest::newRow("on the second screen") << ON_RIGHT_SCREEN << QRect(1400, 100, 708, 366) << false;
    QTest::newRow("title bar above the second screen")
        << QStringLiteral("2000,-50,2708,316") << QRect(1596, 0, 708, 366) << true;
    // Most of it on the first screen, where too little of its width shows;
    // on the second it would have stayed.
    QTest::newRow("over two screens, the one holding most")
        << QStringLiteral("1200,740,1908,1106") << QRect(572, 658, 708, 366) << true;
}

void TestPlacementOnScreens::restore()
{
    QFETCH(QString, normPos);
    QFETCH(QRect, expected);
    QFETCH(bool, moved);

    auto form = showSeeded(normalPosition(normPos));
    QVERIFY(form);
    QVERIFY(form->storage->placementApplied());
    QTRY_COMPARE(form->frameGeometry(), expected);
    if (moved)
        QVERIFY(insideAScreen(form->frameGeometry()));

    QVERIFY(form->close());
    QCOMPARE(stored(QStringLiteral("NormPos")), QVariant(rectText(expected)));
    QCOMPARE(stored(QStringLiteral("NormPos(1280x1024)")), QVariant(rectText(expected)));
    QVERIFY(m_boxes.isEmpty());
}

// The window cannot shrink to the screen; its top-left corner, with the
// title bar and the menu, stays on it.
void TestPlacementOnScreens::minimumSizeWiderThanTheScreen()
{
    const QSize minimum(1400, 300);
    auto form = showSeeded(normalPosition(QStringLiteral("-99999,-99999,99999999,99999999")), minimum);
    QVERIFY(form);
    const QMargins frame = form->windowHandle()->frameMargins();
    QTRY_COMPARE(form->frameGeometry(), QRect(0, 0, minimum.width() + frame.left() + frame.right(), 1024));
}

void TestPlacementOnScreens::maximized_data()
{
    QTest::addColumn<QString>("normPos");
    QTest::addColumn<int>("screen");   // index in QGuiApplication::screens()
    QTest::addColumn<QRect>("normal"); // the outer rectangle it restores to

    if (sideBySide()) {
        QTest::newRow("on the second screen") << ON_RIGHT_SCREEN << 1 << QRect(1400, 100, 708, 366);
        QTest::newRow("on no screen") << QStringLiteral("5000,4000,5708,4366") << 0 << QRect(572, 658, 708, 366);
    } else {
        QTest::newRow("on the second screen, now gone") << ON_RIGHT_SCREEN << 0 << QRect(572, 100, 708, 366);
    }
}

// Qt maximizes a window on the screen its normal rectangle lies on.
void TestPlacementOnScreens::maximized()
{
    QFETCH(QString, normPos);
    QFETCH(int, screen);
    QFETCH(QRect, normal);

    auto form = showSeeded(normalPosition(normPos) + MAXIMIZED);
    QVERIFY(form);
    QCOMPARE(form->windowState() & SHOWN_STATES, Qt::WindowMaximized);
    QScreen *expectedScreen = QGuiApplication::screens().at(screen);
    QCOMPARE(form->screen(), expectedScreen);
    QTRY_VERIFY(expectedScreen->availableGeometry().contains(form->frameGeometry()));

    form->showNormal();
    QTRY_COMPARE(form->frameGeometry(), normal);
    QVERIFY(m_boxes.isEmpty());
}

QTEST_MAIN(TestPlacementOnScreens)
#include "tst_placementonscreens.moc"
