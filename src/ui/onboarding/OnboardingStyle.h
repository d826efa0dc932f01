#pragma once

#include <QColor>
#include <QPalette>

// The onboarding window's dark surfaces, matching the prompter's dark appearance.
namespace OnboardingStyle {

inline QColor windowBackground()
{
    return QColor(36, 36, 38);
}
// Cards and rows stand out a little from the window.
inline QColor controlBackground()
{
    return QColor(52, 52, 55);
}
inline QColor label()
{
    return QColor(255, 255, 255, 217);
}
inline QColor secondaryLabel()
{
    return QColor(255, 255, 255, 140);
}

QPalette palette();

} // namespace OnboardingStyle
