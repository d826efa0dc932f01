#pragma once

#include "settings/SettingsTypes.h"

#include <QColor>
#include <QString>

// How the prompter shows the active source: the short label beside the source button, its
// colour, the button's tooltip and its title (an emoji, or the application's icon).
struct SourceIndicator
{
    QString label;
    QColor labelColor;
    QString tooltip;
    // Empty when the button shows the application's icon instead.
    QString buttonTitle;
    bool showsApplicationIcon = false;

    // `hasApplicationIcon`: the source's application was found and has an icon.
    static SourceIndicator forSource(SourceType type, bool hasApplicationIcon);
};
