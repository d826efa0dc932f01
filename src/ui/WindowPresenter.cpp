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
    // taskbar entry; a window it keeps unmapped otherwise (iconified, say) is withdrawn and mapped
    // again, a new window to the manager, which shows it in front. Raising or activating a window
    // the manager hid is not enough for every manager, and Qt asks nothing of an unmapped one.
    if (isHiddenByWindowManager(window) &&
        !WindowEffects::stopShowingDesktop(window->windowHandle()))
        window->hide();
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace WindowPresenter
