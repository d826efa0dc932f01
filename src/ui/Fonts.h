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
    // The Qt point size that renders `size` device-independent pixels high.
    static double qtPointSize(double size);

    static QString systemFamily();
    static QString monospaceFamily();

    // What text without a font attribute (the line breaks between blocks) is laid out in: the
    // system font at 12 points, so that an empty line is a small gap, not a full text line.
    static QFont defaultFont();
};
