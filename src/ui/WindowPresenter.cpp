#include "ui/WindowPresenter.h"

#include "platform/WindowEffects.h"

#include <QWidget>
#include <QWindow>

namespace WindowPresenter {

bool isHiddenByWindowManager(const QWidget *window)
{
    if (!window || !window->isVisible())
        return false;
    // An iconified window is minimized to Qt; one hidden for "show desktop" is only unmapped,
    // which Qt hears of as the loss of its exposure.
    const QWindow *handle = window->windowHandle();
    return window->isMinimized() || (handle && !handle->isExposed());
}

void present(QWidget *window)
{
    if (!window)
        return;
    // A window manager showing the desktop maps again what it hid once asked to stop, as for a
    // taskbar entry. An iconified window is mapped again in place (Qt maps it when its minimized
    // state is cleared): the manager de-iconifies it and keeps its states (above, out of the
    // taskbar). Withdrawing it instead would lose them now and then: the manager erases a
    // withdrawn window's _NET_WM_STATE, and when it does so after the new map has set them, the
    // window comes back without. Only a window kept unmapped for a reason neither explains is
    // withdrawn and mapped again, a new window to the manager, which shows it in front. Raising or
    // activating a window the manager hid is not enough for every manager, and Qt asks nothing of
    // an unmapped one.
    if (isHiddenByWindowManager(window)) {
        const bool wasShowingDesktop = WindowEffects::stopShowingDesktop(window->windowHandle());
        if (!wasShowingDesktop && !window->isMinimized())
            window->hide();
    }
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace WindowPresenter
