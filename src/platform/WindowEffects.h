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

} // namespace WindowEffects
