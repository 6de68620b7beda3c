// A discovery that hears nothing says so over the empty unit list, as a link
// that opens the checks on why; one that hears a unit shows nothing new.

#include "AppFixture.h"
#include "TestDatagrams.h"
#include "ui/mainwindow/FindingsWindow.h"
#include "ui/mainwindow/SilentDiscoveryNotice.h"
#include "ui/widgets/LinkLabel.h"

#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

using ui::MainWindow;

namespace {

// Comfortably past the two seconds of silence the link waits for.
constexpr int LINK_WAIT_MS = 10000;

} // namespace

class TestSilentDiscovery : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_app = std::make_unique<AppFixture>(); }
    void cleanup() { m_app.reset(); }

    void silentDiscoveryShowsTheLinkOverTheList();
    void answeredDiscoveryShowsNoLink();
    void firstUnitTakesTheLinkAway();
    void returnOpensTheFindingsAndCopyTakesThem();

private:
    ui::LinkLabel &link() const { return *m_app->mainWindow->silentDiscoveryNotice->link; }
    void discoverInSilence()
    {
        m_app->mainWindow->discoverUnits();
        QTRY_VERIFY_WITH_TIMEOUT(link().isVisible(), LINK_WAIT_MS);
    }

    std::unique_ptr<AppFixture> m_app;
};

void TestSilentDiscovery::silentDiscoveryShowsTheLinkOverTheList()
{
    MainWindow &form = *m_app->mainWindow;
    QVERIFY(!link().isVisible());
    discoverInSilence();
    QCOMPARE(link().accessibleName(), QStringLiteral("No unit answered. Why?"));
    QVERIFY(form.unitList->geometry().contains(link().geometry()));

    // Reached with Tab from the list, before the buttons.
    form.activateWindow();
    form.unitList->setFocus();
    QTest::keyClick(form.unitList, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), &link());

    // It follows the list when the window grows.
    form.resize(form.size() + QSize(40, 60));
    QTRY_VERIFY(form.unitList->geometry().contains(link().geometry()));
    QCOMPARE(link().geometry().left() - form.unitList->geometry().left(),
             form.unitList->geometry().right() - link().geometry().right());
}

void TestSilentDiscovery::answeredDiscoveryShowsNoLink()
{
    MainWindow &form = *m_app->mainWindow;
    QSignalSpy silenceEnded(form.silentDiscoveryNotice, &ui::SilentDiscoveryNotice::silenceEnded);
    form.discoverUnits();
    m_app->session->handleDatagram(receivedFrom("10.0.0.5", 33334, "7B C8 7D 55"));
    QVERIFY(silenceEnded.wait(LINK_WAIT_MS));
    QCOMPARE(silenceEnded.front().front().toBool(), false);
    QVERIFY(!link().isVisible());
    QCOMPARE(form.unitList->rowCount(), 2);
}

void TestSilentDiscovery::firstUnitTakesTheLinkAway()
{
    discoverInSilence();
    link().setFocus();
    m_app->session->handleDatagram(receivedFrom("10.0.0.5", 33334, "7B C8 7D 55"));
    QVERIFY(!link().isVisible());
    QVERIFY(QApplication::focusWidget() != &link());
    // A new discovery starts without it, and brings it back only in silence.
    m_app->mainWindow->discoverUnits();
    QVERIFY(!link().isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(link().isVisible(), LINK_WAIT_MS);
}

void TestSilentDiscovery::returnOpensTheFindingsAndCopyTakesThem()
{
    discoverInSilence();
    link().setFocus();
    QTest::keyClick(&link(), Qt::Key_Return);
    ui::FindingsWindow *findings = m_app->mainWindow->silentDiscoveryNotice->findingsWindow();
    QVERIFY(findings);
    QTRY_VERIFY(findings->isVisible());
    // The private network has loopback alone: no interface can broadcast.
    QVERIFY2(findings->verdictLabel->text().startsWith(QStringLiteral("Most likely: no interface can broadcast")),
             qPrintable(findings->verdictLabel->text()));
    const QString checks = findings->checksView->toPlainText();
    for (const char *title : {"Interfaces:", "Reverse-path filter:", "ufw:", "firewalld:", "VPN and routing:"})
        QVERIFY2(checks.contains(QLatin1String(title)), qPrintable(checks));

    QGuiApplication::clipboard()->clear();
    findings->copyButton->click();
    const QString copied = QGuiApplication::clipboard()->text();
    QVERIFY(copied.startsWith(QStringLiteral("Verdict: Most likely: no interface can broadcast")));
    QVERIFY(copied.contains(checks));
}

QTEST_MAIN(TestSilentDiscovery)
#include "tst_silentdiscovery.moc"
