#pragma once

#include "render/StyledText.h"

#include <QFont>
#include <QString>

// Resolves the renderer's font descriptors to real faces. "System" is Inter and "monospaced" is
// JetBrains Mono when installed, as both have true Medium and Semibold faces (the platform's
// default families often lack them, and medium would quietly render as regular).
// Needs a QGuiApplication.
class Fonts
{
public:
    // The descriptor's size is in device-independent pixels, like every other length here.
    static QFont font(const FontDescriptor &descriptor);
    // The Qt point size that renders `size` device-independent pixels high, at the logical DPI
    // of the primary screen, or the one a ScopedDpi gives this thread.
    static double qtPointSize(double size);
    // The primary screen's logical DPI, 96 without a screen. Main thread: screens come and go
    // there.
    static double logicalDpi();
    // For its lifetime, this thread's sizes are converted at `dpi` (taken on the main thread),
    // not at the primary screen's, which another thread must not ask for. 0 changes nothing.
    class ScopedDpi
    {
    public:
        explicit ScopedDpi(double dpi);
        ~ScopedDpi();
        ScopedDpi(const ScopedDpi &) = delete;
        ScopedDpi &operator=(const ScopedDpi &) = delete;

    private:
        double m_previous;
    };

    static QString systemFamily();
    static QString monospaceFamily();

    // What text without a font attribute (the line breaks between blocks) is laid out in: the
    // system font at 12 points, so that an empty line is a small gap, not a full text line.
    static QFont defaultFont();
};
