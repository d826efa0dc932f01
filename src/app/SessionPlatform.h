#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What the session tells about the display server, read before the application object exists.
struct SessionEnvironment
{
    QString sessionType;    // XDG_SESSION_TYPE
    QString waylandDisplay; // WAYLAND_DISPLAY
    QString qpaPlatform;    // QT_QPA_PLATFORM
    QStringList arguments;  // the command line

    static SessionEnvironment current(int argc, char **argv);
};

// Whether to run on X11 (xcb) in a Wayland session: a Wayland window can neither place itself at
// the screen's top edge nor grab anything, while an X11 window under XWayland can. Only when the
// user has chosen no platform (variable or -platform) and an X server answers; `xReachable` is
// asked last, since it connects to the server.
bool shouldRunOnX11(const SessionEnvironment &session, const std::function<bool()> &xReachable);
