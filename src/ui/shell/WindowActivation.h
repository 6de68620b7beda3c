#pragma once

class QWidget;

namespace ui {

// What the window of the first instance does when a later start asks for it:
// restored if minimized (keeping a maximized state), shown, raised and
// activated.
void bringToFront(QWidget &window);

} // namespace ui
