// The findings window shows a fix's command as the checks print it, so that
// what the user copies from it pastes into a shell as it would from
// pellar-ctl doctor, the names in it quoted.

#include "core/diagnosis/FirewalldZones.h"
#include "ui/mainwindow/FindingsWindow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

// Checks that the command in the findings window's copied text stays one shell command whatever
// the zone is called. Each data row puts a zone name into a made-up firewalld state, shows the
// resulting report and reads the clipboard after a click on the copy button.
class TestFindingsWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copiedCommandsQuoteTheirNames_data();
    void copiedCommandsQuoteTheirNames();
};

void TestFindingsWindow::copiedCommandsQuoteTheirNames_data()
{
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("command"); // empty: none

    QTest::newRow("plain") << "home"
                           << "`sudo firewall-cmd --zone='home' --add-port=33333/udp`";
    // Nothing can be escaped inside single quotes, so the name's own quote closes the string,
    // follows in double quotes and opens a new string. The substitution stays within single
    // quotes, where a shell does not run it.
    QTest::newRow("a quote and a substitution") << "it's $(touch x)"
                                                << "`sudo firewall-cmd --zone='it'\"'\"'s $(touch x)' "
                                                   "--add-port=33333/udp`";
    // Backticks enclose the command in the text, so a name containing one gets a note instead of a
    // command.
    QTest::newRow("a backtick") << "a`b"
                                << "";
}

void TestFindingsWindow::copiedCommandsQuoteTheirNames()
{
    QFETCH(QString, zone);
    QFETCH(QString, command);

    const core::FirewalldZones zones{core::FirewalldZones::State::Running,
                                     "public",
                                     {{"eth0", zone.toStdString(), "interface"}},
                                     {}};
    ui::FindingsWindow window(nullptr);
    window.showReports({core::checkFirewalld(zones, 33333)});
    // Emptied so that text from an earlier data row cannot pass for this one's.
    QGuiApplication::clipboard()->clear();
    window.copyButton->click();
    const QString copied = QGuiApplication::clipboard()->text();

    QVERIFY2(copied.contains(QStringLiteral("sudo firewall-cmd")) == !command.isEmpty(), qPrintable(copied));
    if (command.isEmpty())
        QVERIFY2(copied.contains(QStringLiteral("no command is shown")), qPrintable(copied));
    else
        QVERIFY2(copied.contains(command), qPrintable(copied));
}

QTEST_MAIN(TestFindingsWindow)
#include "tst_findingswindow.moc"
