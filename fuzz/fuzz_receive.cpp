// Arbitrary bytes as datagrams from arbitrary senders, through the real
// receive handler into the real windows, offscreen. Each input goes in twice:
// once with the settings dialog hidden (unit list and event log) and once with
// it showing (the dialog's fields). After each pass the windows must still
// hold only what a datagram can put there (WindowInvariants.h).
//
// An input is a sender and a datagram: bytes 0 to 3 the sender's address,
// first octet first; bytes 4 and 5 its port, high byte first; the rest the
// datagram, cut to the listener's buffer as the listener cuts it.

#include "link/LoopbackOnly.h"
#include "WindowInvariants.h"

#include "UnitEditDevice.h"
#include "UnitMain.h"
#include "link/DatagramSocket.h"
#include "link/ListeningEndpoint.h"
#include "shell/ErrorBox.h"

#include <QApplication>
#include <QImage>
#include <QTimer>

#include <arpa/inet.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr std::size_t SENDER_SIZE = 6;
// The log and the unit list are emptied this often, so that they stay small
// enough to check whole after every input, and the windows are painted with
// what the inputs of the round left in them.
constexpr int INPUTS_PER_ROUND = 64;

struct Windows {
    std::unique_ptr<TForm1> form1;
    TForm2 *form2 = nullptr;
    int inputsThisRound = 0;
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

unitlink::ReceivedDatagram datagramFrom(const std::uint8_t *data, std::size_t size)
{
    std::uint8_t sender[SENDER_SIZE] = {};
    std::memcpy(sender, data, std::min(size, SENDER_SIZE));
    std::uint32_t address; // network order, as the socket reports it
    std::memcpy(&address, sender, sizeof address);
    const auto port = std::uint16_t(sender[4] << 8 | sender[5]);
    const std::size_t offset = std::min(size, SENDER_SIZE);
    const std::size_t kept = std::min(size - offset, unitlink::DEFAULT_BUFFER_SIZE);
    return {unitlink::Bytes(data + offset, data + offset + kept), unitlink::dottedAddress(address), port,
            unitlink::LISTEN_PORT};
}

void hiddenPass(const unitlink::ReceivedDatagram &datagram)
{
    TForm1 &form1 = *windows->form1;
    TForm2 &form2 = *windows->form2;
    form2.hide();
    const auto before = fuzzcheck::Snapshot::of(form1, form2);
    form1.IdUDPServer1UDPRead(datagram);
    const auto after = fuzzcheck::Snapshot::of(form1, form2);

    const bool accepted = !datagram.Data.empty() && datagram.Data[0] == unitlink::OPEN_BRACE;
    if (after.logRows != before.logRows + int(accepted))
        fail("hidden", QStringLiteral("log went from %1 to %2 rows").arg(before.logRows).arg(after.logRows));
    const bool discovery = accepted && datagram.Data.size() > 1 && datagram.Data[1] == unitlink::MSG_DISCOVER;
    if (after.unitRows != before.unitRows && !(discovery && after.unitRows == before.unitRows + 1))
        fail("hidden", QStringLiteral("unit list went from %1 to %2 rows").arg(before.unitRows).arg(after.unitRows));
    if (after.dialogFields != before.dialogFields)
        fail("hidden", QStringLiteral("the hidden dialog changed: ") + after.dialogFields);
    check("hidden", fuzzcheck::logViolation(form1));
    check("hidden", fuzzcheck::unitListViolation(form1));
}

void showingPass(const unitlink::ReceivedDatagram &datagram)
{
    TForm1 &form1 = *windows->form1;
    TForm2 &form2 = *windows->form2;
    form2.show();
    // Its reload would block for 350 ms and send; the answers are what is
    // fuzzed here, and no events are processed that could fire it anyway.
    form2.Timer1->stop();
    const auto before = fuzzcheck::Snapshot::of(form1, form2);
    form1.IdUDPServer1UDPRead(datagram);
    const auto after = fuzzcheck::Snapshot::of(form1, form2);

    if (after.logRows != before.logRows || after.lastLogRow != before.lastLogRow)
        fail("showing", QStringLiteral("the log changed while the dialog showed"));
    if (after.unitRows != before.unitRows || after.lastUnitRow != before.lastUnitRow)
        fail("showing", QStringLiteral("the unit list changed while the dialog showed"));
    check("showing", fuzzcheck::dialogViolation(form2));
}

void endRound()
{
    TForm1 &form1 = *windows->form1;
    // Paints every visible cell through the draw-cell handlers, with the
    // texts this round's inputs left behind.
    QCoreApplication::sendPostedEvents();
    QImage image(form1.size(), QImage::Format_ARGB32);
    form1.render(&image);
    QImage dialogImage(windows->form2->size(), QImage::Format_ARGB32);
    windows->form2->render(&dialogImage);

    form1.JvXPButton2Click();
    form1.JvXPButton1Click();
    if (form1.Log_Grid->RowCount() != 1 || form1.Unit_Grid->RowCount() != 1)
        fail("round", QStringLiteral("the log or the unit list was not emptied"));
    windows->inputsThisRound = 0;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    if (!unitlink::onlyLoopbackInterface()) {
        std::fprintf(stderr, "fuzz_receive: a network other than loopback is present; run it in scripts/in-netns\n");
        std::exit(2);
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_receive";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    shell::setErrorBoxPresenter(
        [](const QString &title, const QString &text) { fail("error box", title + QStringLiteral(": ") + text); });

    windows = new Windows;
    windows->form1 = std::make_unique<TForm1>();
    windows->form2 = new TForm2(*windows->form1, windows->form1.get());
    windows->form1->setEditDevice(windows->form2);
    windows->form1->show();
    QCoreApplication::processEvents();
    check("start", fuzzcheck::logViolation(*windows->form1));
    check("start", fuzzcheck::unitListViolation(*windows->form1));
    check("start", fuzzcheck::dialogViolation(*windows->form2));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const unitlink::ReceivedDatagram datagram = datagramFrom(data, size);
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
