#include "ui/Fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace {

QString installedOr(const QString &preferred, QFontDatabase::SystemFont fallback)
{
    if (QFontDatabase::hasFamily(preferred))
        return preferred;
    // The configured default may be an alias ("monospace"); QFontInfo names the real family.
    return QFontInfo(QFontDatabase::systemFont(fallback)).family();
}

QFont::Weight qtWeight(FontDescriptor::Weight weight)
{
    switch (weight) {
    case FontDescriptor::Weight::Regular:
        return QFont::Normal;
    case FontDescriptor::Weight::Medium:
        return QFont::Medium;
    case FontDescriptor::Weight::Semibold:
        return QFont::DemiBold;
    case FontDescriptor::Weight::Bold:
        return QFont::Bold;
    }
    return QFont::Normal;
}

// Set by ScopedDpi; 0 asks the primary screen.
thread_local double threadDpi = 0;

} // namespace

Fonts::ScopedDpi::ScopedDpi(double dpi)
    : m_previous(threadDpi)
{
    if (dpi > 0)
        threadDpi = dpi;
}

Fonts::ScopedDpi::~ScopedDpi()
{
    threadDpi = m_previous;
}

QString Fonts::systemFamily()
{
    static const QString family = installedOr(QStringLiteral("Inter"), QFontDatabase::GeneralFont);
    return family;
}

QString Fonts::monospaceFamily()
{
    static const QString family =
        installedOr(QStringLiteral("JetBrains Mono"), QFontDatabase::FixedFont);
    return family;
}

double Fonts::logicalDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen && screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY() : 96.0;
}

double Fonts::qtPointSize(double size)
{
    // Every length of the prompter is in device-independent pixels, and its type sizes were
    // chosen against those lengths (16 on a 450-wide window). Qt's points are 1/72 inch at the
    // screen's logical DPI, a third larger at the usual 96, so sizes are converted to keep the
    // text in proportion with the window.
    return size * 72.0 / (threadDpi > 0 ? threadDpi : logicalDpi());
}

QFont Fonts::font(const FontDescriptor &descriptor)
{
    QFont font(descriptor.role == FontDescriptor::Role::Monospace ? monospaceFamily()
                                                                  : systemFamily());
    // Qt rejects sizes of zero or less (a base size below 1 gives such a code size): those take
    // the default size instead, as does NaN. Far above any size the prompter offers, glyphs no
    // longer rasterise and show as boxes: a hand-edited size is held to the largest it can show.
    constexpr double largestPointSize = 200;
    const double size =
        descriptor.pointSize > 0 ? std::min(descriptor.pointSize, largestPointSize) : 12.0;
    font.setPointSizeF(qtPointSize(size));
    font.setWeight(qtWeight(descriptor.weight));
    font.setItalic(descriptor.italic);
    if (descriptor.role == FontDescriptor::Role::Monospace)
        font.setStyleHint(QFont::Monospace);
    return font;
}

QFont Fonts::defaultFont()
{
    return font(FontDescriptor::system(12, FontDescriptor::Weight::Regular));
}
