#pragma once

// What the X11 parts of the platform layer share: the application's own connection to the
// X server, and replies that free themselves.

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace XcbSupport {

// Null unless the application runs on X11 (offscreen, Wayland, no QGuiApplication).
inline xcb_connection_t *appConnection()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return nullptr;
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
// xcb allocates its replies with malloc.
template<typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

} // namespace XcbSupport
