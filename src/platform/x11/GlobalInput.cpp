#include "platform/GlobalInput.h"

#include <QGuiApplication>

bool GlobalInput::isTrusted()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return false;
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 && x11->connection() != nullptr;
}
