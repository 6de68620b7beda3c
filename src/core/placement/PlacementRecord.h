#pragma once
// The stored placement of a top-level window as plain values: the members of
// the Windows placement record, their texts in the store, and the tolerant
// reading rules that let a damaged store fall back to defaults.

#include <QSize>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>
#include <utility>

namespace core {

// Value names under the window's key, spelled as the store has always kept them.
namespace placement_names {
inline constexpr const char *FORM_VERSION = "FormVersion";
inline constexpr const char *SHOW_CMD = "ShowCmd";
inline constexpr const char *FLAGS = "Flags";
inline constexpr const char *PIXELS_PER_INCH = "PixelsPerInch";
inline constexpr const char *MIN_MAX_POS = "MinMaxPos";
inline constexpr const char *NORM_POS = "NormPos";
} // namespace placement_names

// The version written with every save; a stored version below 0 disables the restore.
inline constexpr int FORM_VERSION = 0;

// Show commands of the window system, as stored under "ShowCmd".
namespace show_command {
inline constexpr int NORMAL = 1;
inline constexpr int MINIMIZED = 2;
inline constexpr int MAXIMIZED = 3;
} // namespace show_command

// Placement flags, as stored under "Flags".
namespace placement_flag {
inline constexpr int SET_MIN_POSITION = 1;
inline constexpr int RESTORE_TO_MAXIMIZED = 2;
} // namespace placement_flag

enum class ShownState { Normal, Minimized, Maximized };

// 1, 5 and 9 show normally, 2, 6 and 7 minimized, 3 maximized; anything else is normal.
ShownState shownStateFor(int showCommand);

struct PlacementPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const PlacementPoint &, const PlacementPoint &) = default;
};

// right and bottom lie just outside the rectangle: right - left is the width.
struct PlacementRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const PlacementRect &, const PlacementRect &) = default;
};

// A window system reports (-1, -1) for a position it was never given.
inline constexpr PlacementPoint UNSET_POSITION{-1, -1};

// Coordinates are those of the work area: screen coordinates less any panel at
// the top or left of the primary screen.
struct WindowPlacement {
    int showCommand = show_command::NORMAL;
    int flags = 0;
    PlacementPoint minPosition = UNSET_POSITION;
    PlacementPoint maxPosition = UNSET_POSITION;
    PlacementRect normalRect;
    friend bool operator==(const WindowPlacement &, const WindowPlacement &) = default;
};

// "%d,%d,%d,%d"
QString minMaxText(PlacementPoint minPosition, PlacementPoint maxPosition);
QString normalRectText(const PlacementRect &rect);

// "(%dx%d)", appended without a blank to the names of the two position texts,
// so that each screen resolution keeps the placement last saved at it.
QString resolutionSuffix(QSize primaryScreenSize);

// A whole number in 32 bits: an optional sign and decimal digits, nothing else.
std::optional<int> wholeNumber(QStringView text);

// Word n (counted from 1) of a position text split at every run of blanks and
// commas; a missing word, or one that is not a whole number, gives the fallback.
int placementWord(QStringView text, int n, int fallback);

// The minimized and the maximized position held by a "MinMaxPos" text; missing
// or broken words are 0.
std::pair<PlacementPoint, PlacementPoint> minMaxFromText(QStringView text);

// The normal rectangle held by a "NormPos" text. Broken words fall back to the
// window's current rectangle: left and top to its left and top, right and
// bottom to its width and height, shifted by how far left and top moved.
PlacementRect normalRectFromText(QStringView text, const PlacementRect &current);

// The store keeps 32-bit integers and texts apart. An integer held as a text
// reads as the whole number the text holds, else as the fallback; a text held
// as a number, like anything that is not a text, reads as empty.
int integerValue(const QVariant &stored, int fallback);
QString textValue(const QVariant &stored);

} // namespace core
