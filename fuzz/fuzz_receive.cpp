// Arbitrary bytes as datagrams from arbitrary senders, through the real
// receive path into the real windows, offscreen. Each input goes in twice:
// once with the settings dialog hidden (unit list and event log) and once with
// it showing (the dialog's fields). After each pass the windows must still
// hold only what a datagram can put there (WindowInvariants.h). An input is a
// sender and a datagram, as FuzzInput.h lays it out.

#include "FuzzInput.h"
#include "NeverReadySource.h"
#include "WindowInvariants.h"

#include "core/message/UnitMessage.h"
#include "core/net/LoopbackOnly.h"
#include "core/session/UnitSession.h"
#include "ui/dialog/UnitSettingsDialog.h"
#include "ui/grids/GridView.h"
#include "ui/mainwindow/MainWindow.h"
#include "ui/shell/ErrorBox.h"
#include "ui/shell/ProgramStart.h"

#include <QApplication>
#include <QImage>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The log and the unit list are emptied this often, so that they stay small
// enough to check whole after every input, and the windows are painted with
// what the inputs of the round left in them.
constexpr int INPUTS_PER_ROUND = 64;

struct Windows {
    ui::RunningProgram program;
    int inputsThisRound = 0;

    ui::MainWindow &mainWindow() { return *program.mainWindow; }
    ui::UnitSettingsDialog &dialog() { return program.mainWindow->settingsDialog(); }
    core::UnitSession &session() { return *program.session; }
};

// Made once and never destroyed: libFuzzer ends the process with exit().
Windows *windows = nullptr;

[[noreturn]] void fail(const char *pass, const QString &what)
{
    std::fprintf(stderr, "fuzz_receive: %s: %s\n", pass, qPrintable(what));
    std::abort();
}

void check(const char *pass, const fuzzcheck::Violation &violation)
{
    if (violation)
        fail(pass, *violation);
}

void hiddenPass(const core::ReceivedDatagram &datagram)
{
    ui::MainWindow &mainWindow = windows->mainWindow();
    ui::UnitSettingsDialog &dialog = windows->dialog();
    dialog.hide();
    const auto before = fuzzcheck::Snapshot::of(mainWindow, dialog);
    windows->session().handleDatagram(datagram);
    const auto after = fuzzcheck::Snapshot::of(mainWindow, dialog);

    const bool accepted = !datagram.bytes.empty() && datagram.bytes[0] == core::OPEN_BRACE;
    if (after.logRows != before.logRows + int(accepted))
        fail("hidden", QStringLiteral("log went from %1 to %2 rows").arg(before.logRows).arg(after.logRows));
    const bool discovery = accepted && datagram.bytes.size() > 1 && datagram.bytes[1] == core::MSG_DISCOVER;
    if (after.unitRows != before.unitRows && !(discovery && after.unitRows == before.unitRows + 1))
        fail("hidden", QStringLiteral("unit list went from %1 to %2 rows").arg(before.unitRows).arg(after.unitRows));
    if (after.dialogFields != before.dialogFields)
        fail("hidden", QStringLiteral("the hidden dialog changed: ") + after.dialogFields);
    check("hidden", fuzzcheck::logViolation(mainWindow));
    check("hidden", fuzzcheck::unitListViolation(mainWindow));
}

void showingPass(const core::ReceivedDatagram &datagram)
{
    ui::MainWindow &mainWindow = windows->mainWindow();
    ui::UnitSettingsDialog &dialog = windows->dialog();
    dialog.show();
    // Its reload would block for 350 ms and send; the answers are what is
    // fuzzed here, and no events are processed that could fire it anyway.
    dialog.reloadTimer->stop();
    const auto before = fuzzcheck::Snapshot::of(mainWindow, dialog);
    windows->session().handleDatagram(datagram);
    const auto after = fuzzcheck::Snapshot::of(mainWindow, dialog);

    if (after.logRows != before.logRows || after.lastLogRow != before.lastLogRow)
        fail("showing", QStringLiteral("the log changed while the dialog showed"));
    if (after.unitRows != before.unitRows || after.lastUnitRow != before.lastUnitRow)
        fail("showing", QStringLiteral("the unit list changed while the dialog showed"));
    check("showing", fuzzcheck::dialogViolation(dialog));
}

void endRound()
{
    ui::MainWindow &mainWindow = windows->mainWindow();
    ui::UnitSettingsDialog &dialog = windows->dialog();
    // Paints every visible cell through the draw-cell handlers, with the
    // texts this round's inputs left behind.
    QCoreApplication::sendPostedEvents();
    QImage image(mainWindow.size(), QImage::Format_ARGB32);
    mainWindow.render(&image);
    QImage dialogImage(dialog.size(), QImage::Format_ARGB32);
    dialog.render(&dialogImage);

    // The discovery is broadcast; it stays in the private network the loopback
    // check at the start insists on.
    mainWindow.clearLog();
    mainWindow.discoverUnits();
    if (mainWindow.eventLog->rowCount() != 1 || mainWindow.unitList->rowCount() != 1)
        fail("round", QStringLiteral("the log or the unit list was not emptied"));
    windows->inputsThisRound = 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!core::onlyLoopbackInterface()) {
        std::fprintf(stderr, "fuzz_receive: a network other than loopback is present; run it in scripts/in-netns\n");
        std::exit(2);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_receive";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    ui::setErrorBoxPresenter(
        [](const QString &title, const QString &text) { fail("error box", title + QStringLiteral(": ") + text); });

    windows = new Windows{ui::startProgram(fuzzinput::openNeverReadySource)};
    if (windows->program.rejected)
        fail("start", QStringLiteral("another instance runs in this private home"));
    windows->mainWindow().show();
    QCoreApplication::processEvents();
    check("start", fuzzcheck::logViolation(windows->mainWindow()));
    check("start", fuzzcheck::unitListViolation(windows->mainWindow()));
    check("start", fuzzcheck::dialogViolation(windows->dialog()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const core::ReceivedDatagram datagram = fuzzinput::datagramFrom(data, size);
    hiddenPass(datagram);
    showingPass(datagram);
    // Showing and hiding queue events (expose, layout, repaint); left
    // waiting they would pile up from input to input. The dialog's timer is
    // stopped, so no reload runs here.
    QCoreApplication::processEvents();
    if (++windows->inputsThisRound == INPUTS_PER_ROUND)
        endRound();
    return 0;
}
