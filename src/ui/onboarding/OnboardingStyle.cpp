#include "ui/onboarding/OnboardingStyle.h"

#include "ui/SystemColors.h"

namespace OnboardingStyle {

QPalette palette()
{
    QPalette palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Window, windowBackground());
        palette.setColor(group, QPalette::WindowText, label());
        palette.setColor(group, QPalette::Base, controlBackground());
        palette.setColor(group, QPalette::Text, label());
        palette.setColor(group, QPalette::Button, QColor(72, 72, 76));
        palette.setColor(group, QPalette::ButtonText, label());
        palette.setColor(group, QPalette::Highlight, SystemColors::blue());
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::PlaceholderText, secondaryLabel());
        palette.setColor(group, QPalette::ToolTipBase, controlBackground());
        palette.setColor(group, QPalette::ToolTipText, label());
    }
    palette.setColor(QPalette::Disabled, QPalette::Window, windowBackground());
    palette.setColor(QPalette::Disabled, QPalette::WindowText, secondaryLabel());
    palette.setColor(QPalette::Disabled, QPalette::Text, secondaryLabel());
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(58, 58, 62));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(255, 255, 255, 90));
    return palette;
}

} // namespace OnboardingStyle
