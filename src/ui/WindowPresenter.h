#pragma once

class QWidget;

namespace WindowPresenter {

// Shows a top-level window in front and active, also when the window manager has iconified it or
// hidden it to show the desktop: Qt takes such a window for visible, so show(), raise() and
// activateWindow() alone leave it unmapped.
void present(QWidget *window);

// True when the window is shown as far as Qt knows but the window manager keeps it off the screen.
bool isHiddenByWindowManager(const QWidget *window);

} // namespace WindowPresenter
