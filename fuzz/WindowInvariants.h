#pragma once
// What any sequence of datagrams must leave in the two windows, whatever
// their bytes and senders. Each check returns the first violation found, as
// a text that says where it is.

#include <QString>

#include <optional>

namespace ui {
class MainWindow;
class UnitSettingsDialog;
} // namespace ui

namespace fuzzcheck {

using Violation = std::optional<QString>;

// Filled rows, then exactly one empty row; every unit address once; each cell
// no longer than what a datagram can put there.
Violation unitListViolation(const ui::MainWindow &mainWindow);
Violation logViolation(const ui::MainWindow &mainWindow);
// Every address field holds four octets 0 to 255; the host name and MAC
// fields no more than an answer carries.
Violation dialogViolation(const ui::UnitSettingsDialog &dialog);

// What a pass of one datagram may change: with the dialog hidden only the
// grids, with it showing only the dialog.
struct Snapshot {
    int logRows = 0;
    int unitRows = 0;
    QString lastLogRow;
    QString lastUnitRow;
    QString dialogFields;

    static Snapshot of(const ui::MainWindow &mainWindow, const ui::UnitSettingsDialog &dialog);
};

} // namespace fuzzcheck
