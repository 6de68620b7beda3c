// Several simulated units at one address: the unit list's row says so in its
// tooltip, and "Set Target" asks before its settings may reach any of them,
// also when the second answered only after the unit was picked; what the
// simulator received shows what was sent.

#include "AppFixture.h"
#include "UdpPeer.h"
#include "UnitListAnswers.h"
#include "UnitSimProcess.h"
#include "ui/widgets/IpAddressEdit.h"
#include "ui/widgets/MaskedEdit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <optional>

#include <signal.h>

using namespace core;
using ui::MainWindow;
using ui::UnitSettingsDialog;

namespace {

constexpr int POLL_MS = 10;
const QString PROGRAM_ADDRESS = QStringLiteral("127.0.0.1");
const QString PICKED = QStringLiteral("127.0.0.2");
// A unit's answer to the discovery, named LATE.
const std::vector<std::uint8_t> LATE_ANSWER{0x7B, 0xC8, 0x7D, 'L', 'A', 'T', 'E'};

// What the question box showed.
struct Question {
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Waits for a message box to be the modal window, notes it and presses
// answer; a box that never comes leaves question empty.
class QuestionAnswerer final
{
public:
    // The answer is copied into the lambda, but question is held by reference and has to outlive
    // this object. Construct it before the click that raises the box, because that click does not
    // return until the box is answered.
    QuestionAnswerer(QMessageBox::StandardButton answer, std::optional<Question> &question)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this, answer, &question] {
            // While no box is up, the active modal widget is the settings dialog; the cast then
            // gives null and the next tick looks again.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // Stopped before the click, so that one box at most is answered.
            m_poll.stop();
            // Copied out before the click below, which closes the box.
            question = Question{box->windowTitle(), box->text(), box->standardButtons(),
                                box->standardButton(box->defaultButton())};
            box->button(answer)->click();
        });
        m_poll.start(POLL_MS);
    }

private:
    // Destroying the timer ends the polling and drops the connection, so a box that never came
    // leaves nothing running.
    QTimer m_poll;
};

// Setting messages from the program, as "7B 0C 7D ..." in the order they came.
QStringList settingsReceived(const QString &simulatorLog)
{
    // Captures the sender without its port, and the message from its "7B" on. The second byte must
    // lie between 00 and 0F: "7B 0C 7D 7F 00 00 14" is taken, "7B C8 7D 55" is not.
    static const QRegularExpression line(QStringLiteral(R"(^\S+  RECV  ([\d.]+):\d+\s+-> .*\| (7B 0[0-9A-F] 7D.*)$)"));
    QStringList received;
    for (const QString &text : simulatorLog.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = line.match(text);
        if (match.hasMatch() && match.captured(1) == PROGRAM_ADDRESS)
            received << match.captured(2).trimmed();
    }
    return received;
}

std::size_t answersAt(const UnitList &list, const QString &address)
{
    for (std::size_t row = 0; row < list.size(); ++row)
        if (QString::fromStdString(list.at(row).address.text()) == address)
            return list.at(row).answerCount;
    return 0;
}

// One list for the whole form, so that a single comparison before and after the click covers these
// fields.
QStringList fieldTexts(const UnitSettingsDialog &dialog)
{
    return {dialog.dhcpCheck->isChecked() ? QStringLiteral("dhcp") : QStringLiteral("no dhcp"),
            dialog.hostNameEdit->text(),
            dialog.ipEdit->text(),
            dialog.netmaskEdit->text(),
            dialog.gatewayEdit->text(),
            dialog.ntpServerEdit->text(),
            dialog.macEdit->text()};
}

// Closes the modal dialog when a check inside its loop fails, so that the
// test can report it.
class ClosesOnFailure final
{
public:
    explicit ClosesOnFailure(QDialog &dialog)
        : m_dialog(dialog)
    {
    }
    // A failing QTRY_VERIFY returns from the timer's lambda only. Without this the dialog's event
    // loop would go on and the click that opened it would not return. On the good path the dialog
    // is already closed and nothing happens.
    ~ClosesOnFailure()
    {
        if (QTest::currentTestFailed() && m_dialog.isVisible())
            m_dialog.reject();
    }

private:
    QDialog &m_dialog;
};

} // namespace

class TestSharedAddress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setTargetAsksFirst_data();
    void setTargetAsksFirst();
};

void TestSharedAddress::setTargetAsksFirst_data()
{
    QTest::addColumn<QStringList>("simulator");
    QTest::addColumn<int>("answering"); // discovery answers in all before the pick
    QTest::addColumn<int>("late");      // more from the picked address after the pick
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QString>("question"); // empty: none is asked
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<bool>("sent");

    const QString twoUnits = QStringLiteral("2 units answered at 127.0.0.2");
    const QString askTwo = twoUnits
                           + QStringLiteral(". These settings would reach one of them, not necessarily the one read, "
                                            "or all of them. Send anyway?");
    QTest::newRow("two units at the address, No")
        << QStringList{"--units", "2", "--at", "2:127.0.0.2"} << 2 << 0 << twoUnits + QStringLiteral(" on lo")
        << askTwo << QMessageBox::No << false;
    QTest::newRow("two units at the address, Yes")
        << QStringList{"--units", "3", "--at", "2:127.0.0.2"} << 3 << 0 << twoUnits + QStringLiteral(" on lo")
        << askTwo << QMessageBox::Yes << true;
    QTest::newRow("three units at the address, Yes")
        << QStringList{"--units", "3", "--at", "2:127.0.0.2", "--at", "3:127.0.0.2"} << 3 << 0
        << QStringLiteral("3 units answered at 127.0.0.2 on lo")
        << QStringLiteral("3 units answered at 127.0.0.2. These settings would reach one of them, not necessarily "
                          "the one read, or all of them. Send anyway?")
        << QMessageBox::Yes << true;
    QTest::newRow("one unit at the address: nothing asked")
        << QStringList{"--units", "2"} << 2 << 0 << QString() << QString() << QMessageBox::No << true;
    // The pick saw one answer there; the question counts what came since.
    QTest::newRow("a second unit answers there after the pick, No")
        << QStringList{"--units", "2"} << 2 << 1 << QString() << askTwo << QMessageBox::No << false;
}

void TestSharedAddress::setTargetAsksFirst()
{
    QFETCH(QStringList, simulator);
    QFETCH(int, answering);
    QFETCH(int, late);
    QFETCH(QString, tooltip);
    QFETCH(QString, question);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(bool, sent);
    UnitSimProcess sim;
    QVERIFY2(sim.start(simulator), qPrintable(sim.errors()));
    AppFixture app;
    MainWindow &mainWindow = *app.mainWindow;
    UnitSettingsDialog &dialog = *app.dialog;

    QTest::mouseClick(mainWindow.broadcastButton, Qt::LeftButton);
    QTRY_COMPARE(discoveryAnswers(app.session->unitList()), std::size_t(answering));
    QCOMPARE(app.unitRow(0).front(), PICKED);
    const QAbstractItemModel &rows = *mainWindow.unitList->model();
    for (int column = 0; column < rows.columnCount(); ++column)
        QCOMPARE(rows.index(0, column).data(Qt::ToolTipRole).toString(), tooltip);
    QCOMPARE(rows.index(rows.rowCount() - 1, 0).data(Qt::ToolTipRole).toString(), QString());
    QTest::mouseClick(mainWindow.unitList->viewport(), Qt::LeftButton, {},
                      mainWindow.unitList->cellRect(0, 0).center());
    if (late > 0) {
        const UdpPeer stranger(PICKED.toStdString());
        for (int more = 0; more < late; ++more)
            stranger.sendTo(PROGRAM_ADDRESS.toStdString(), LISTEN_PORT, LATE_ANSWER);
        QTRY_COMPARE(answersAt(app.session->unitList(), PICKED), std::size_t(1 + late));
    }

    std::optional<Question> asked;
    QStringList fieldsBefore;
    QStringList fieldsAfter;
    bool openAfter = false;
    QTimer::singleShot(0, &dialog, [&] {
        const ClosesOnFailure closes(dialog);
        // The reading has filled the fields: the NTP server is asked last.
        QTRY_VERIFY(dialog.ntpServerEdit->text() != QStringLiteral("255.255.255.255"));
        dialog.hostNameEdit->setText(QStringLiteral("shared"));
        fieldsBefore = fieldTexts(dialog);
        const QuestionAnswerer answerer(answer, asked);
        QTest::mouseClick(dialog.setTargetButton, Qt::LeftButton);
        openAfter = dialog.isVisible();
        fieldsAfter = fieldTexts(dialog);
        if (dialog.isVisible())
            dialog.reject();
    });
    QTest::mouseClick(mainWindow.setupUnitButton, Qt::LeftButton);
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(asked.has_value(), !question.isEmpty());
    if (asked) {
        QCOMPARE(asked->text, question);
        QCOMPARE(asked->title, ui::applicationTitle());
        QCOMPARE(asked->buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(asked->defaultButton, QMessageBox::No);
    }
    QCOMPARE(openAfter, !sent);
    QCOMPARE(fieldsAfter, fieldsBefore);
    QCOMPARE(sim.stop(SIGTERM), 0);
    const QStringList settings = settingsReceived(sim.output());
    QVERIFY2(settings.size() == (sent ? 7 : 0), qPrintable(sim.output()));
    if (sent)
        QCOMPARE(settings.at(2), QStringLiteral("7B 03 7D 73 68 61 72 65 64 00"));
    QVERIFY(app.boxTexts.isEmpty());
}

QTEST_MAIN(TestSharedAddress)
#include "tst_sharedaddress.moc"
