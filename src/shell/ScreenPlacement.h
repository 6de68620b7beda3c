#pragma once

class QWidget;

namespace shell {

// Places a window that is not yet shown at the centre of its screen's
// available area.
void centreOnScreen(QWidget &window);

} // namespace shell
