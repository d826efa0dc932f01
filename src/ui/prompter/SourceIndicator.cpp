#include "ui/prompter/SourceIndicator.h"

#include "ui/SystemColors.h"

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
