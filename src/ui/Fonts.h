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
    static QFont font(const FontDescriptor &descriptor);

    static QString systemFamily();
    static QString monospaceFamily();

    // What text without a font attribute (the line breaks between blocks) is laid out in: the
    // system font at 12 points, so that an empty line is a small gap, not a full text line.
    static QFont defaultFont();
};
