#include "ui/prompter/SourceIndicator.h"

#include "ui/controls/PressableButton.h"
#include "ui/SystemColors.h"
#include "ui/Theme.h"

#include <QLabel>

SourceIndicator SourceIndicator::forSource(SourceType type, bool hasApplicationIcon)
{
    SourceIndicator indicator;
    indicator.tooltip = QStringLiteral("Cycle content source (current: %1)").arg(displayName(type));
    switch (type) {
    case SourceType::clipboard:
        indicator.label = QStringLiteral("CLIP · Ctrl+V");
        indicator.labelColor = SystemColors::orange();
        indicator.buttonTitle = QStringLiteral("📋");
        break;
    case SourceType::obsidian:
        indicator.label = QStringLiteral("OBSIDIAN");
        indicator.labelColor = QColor::fromRgbF(0.49f, 0.23f, 0.93f);
        indicator.showsApplicationIcon = hasApplicationIcon;
        if (!hasApplicationIcon)
            indicator.buttonTitle = QStringLiteral("📄");
        break;
    case SourceType::appleNotes:
        indicator.label = QStringLiteral("NOTES");
        indicator.labelColor = SystemColors::yellow();
        indicator.buttonTitle = QStringLiteral("📝");
        break;
    }
    return indicator;
}

SourceIndicator SourceIndicator::forMode(SourceMode mode)
{
    const bool file = mode == SourceMode::file;
    SourceIndicator indicator;
    indicator.label = file ? QStringLiteral("FILE") : QStringLiteral("CLIP");
    indicator.labelColor = file ? SystemColors::blue() : SystemColors::orange();
    indicator.buttonTitle = file ? QStringLiteral("\U0001F4CB") : QStringLiteral("\U0001F4C4");
    indicator.tooltip = file ? QStringLiteral("Switch to clipboard mode (paste)")
                             : QStringLiteral("Switch back to file mode");
    return indicator;
}

void SourceIndicator::applyTo(QLabel &label, QLabel &iconView, PressableButton &button,
                              const QIcon &appIcon) const
{
    label.setText(this->label);
    Theme::setTextColor(&label, labelColor);
    button.setToolTip(tooltip);
    iconView.clear();
    iconView.hide();
    if (showsApplicationIcon) {
        button.setIconSize(QSize(20, 20));
        button.setIcon(appIcon);
    } else {
        button.setIcon(QIcon());
    }
    button.setText(buttonTitle);
    button.setFont(Theme::systemFont(14, FontDescriptor::Weight::Regular));
}
