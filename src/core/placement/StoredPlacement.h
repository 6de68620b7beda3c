#pragma once
// The placement of a window as the per-user store keeps it: which values are
// read at the first show and what they ask for, and what is written when the
// window closes. The window itself is none of this code's business; the
// window side (ui/placement/WindowPlacementStore) applies what is read and
// reports what is to be written.

#include "core/placement/PlacementRecord.h"
#include "core/placement/SettingsKey.h"

#include <QPoint>
#include <QSize>

#include <optional>

namespace core {

// What the placement needs to know of the display.
struct DisplayMetrics {
    QSize primaryScreenSize;
    int pixelsPerInch = 0;
    // The top-left of the primary screen's work area; work-area coordinates
    // are screen coordinates less this.
    QPoint workAreaOrigin;
};

struct RestoredPlacement {
    // A stored version below 0 turns the whole restore off.
    bool versionAccepted = false;
    // The placement to give the window: only when positions were stored, at
    // the pixel density of today's screen, and with a rectangle wider than
    // nothing. Values that are missing keep those of current.
    std::optional<WindowPlacement> placement;
    // "ShowCmd" as stored; 0 when missing.
    int showCommand = 0;
};

// Reads what the first show restores. Raises StoreError when the key cannot
// be opened.
RestoredPlacement readStoredPlacement(SettingsKey &key, const DisplayMetrics &display, const WindowPlacement &current);

// "FormVersion" comes first and goes to the store at once, so that a store
// that cannot be written fails before anything else is tried.
void writeStoredVersion(SettingsKey &key);
// The rest of a save, after writeStoredVersion.
void writeStoredPlacement(SettingsKey &key, const DisplayMetrics &display, const WindowPlacement &placement);

} // namespace core
