#pragma once

#include <QFont>

namespace ui {

// A font of the windows' design, by family and character height in pixels.
// The design's families are those of another desktop; where they are missing,
// the nearest free family with similar widths stands in, so that captions
// fit their controls.
QFont designFont(const char *family, int pixelSize, bool bold = false);

} // namespace ui
