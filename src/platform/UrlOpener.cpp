#include "platform/UrlOpener.h"

#include <QDesktopServices>
#include <QGuiApplication>

namespace {
UrlOpener::Opener &installed()
{
    static UrlOpener::Opener opener;
    return opener;
}
} // namespace

bool UrlOpener::open(const QUrl &url)
{
    if (installed())
        return installed()(url);
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    return QDesktopServices::openUrl(url);
}

void UrlOpener::setForTesting(Opener opener)
{
    installed() = std::move(opener);
}
