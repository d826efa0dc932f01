#pragma once

class QWindow;

// Window-manager properties of the prompter that Qt has no API for. Each call does nothing on a
// platform that has no such property (offscreen, Wayland-native), and nothing for a null window.
namespace WindowEffects {

// Keeps the window out of screenshots and screen sharing where the platform can. X11 has no
// such mechanism: a capture client reads the screen's pixels, so on X11 this does nothing and
// the prompter shows in recordings.
void excludeFromCapture(QWindow *window);

// Shows the window on every virtual desktop (_NET_WM_STATE_STICKY, _NET_WM_DESKTOP = all).
void setStickyOnAllDesktops(QWindow *window);

// Keeps the window out of the pager and the task switcher (_NET_WM_STATE_SKIP_PAGER,
// _NET_WM_STATE_SKIP_TASKBAR).
void skipTaskbarAndPager(QWindow *window);

// Asks the window manager to leave its "show desktop" mode when it is in it (_NET_SHOWING_DESKTOP),
// as a taskbar does when one of its windows is chosen: the windows it hid come back. True when it
// was asked.
bool stopShowingDesktop(QWindow *window);

// True when translucent pixels of the window are blended with what lies beneath it: on X11 when
// a compositing manager owns the screen's _NET_WM_CM_S<n> selection; always on platforms that
// composite by design (Wayland) or keep the alpha (offscreen). Without one, a window that wants
// a shape other than a rectangle needs a window shape instead. A null window asks about the
// first screen (before a window exists).
bool hasCompositingManager(QWindow *window);

} // namespace WindowEffects
