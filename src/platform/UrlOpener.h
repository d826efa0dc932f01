#pragma once

#include <QUrl>

#include <functional>

// Hands a URL to the desktop (its browser or the handler registered for the scheme).
class UrlOpener
{
public:
    using Opener = std::function<bool(const QUrl &)>;

    // False when nothing took the URL; without a GUI application nothing can.
    static bool open(const QUrl &url);
    // Replaces the desktop for tests; an empty opener restores it.
    static void setForTesting(Opener opener);
};
