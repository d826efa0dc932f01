#pragma once

#include "settings/SettingsTypes.h"

#include <QColor>
#include <QIcon>
#include <QString>

class PressableButton;
class QLabel;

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
    // The legacy two-state indicator: "FILE" or "CLIP" and the matching button.
    static SourceIndicator forMode(SourceMode mode);

    // Shows the indicator in the prompter's label and button (with `appIcon` where it shows the
    // application's icon); the icon view beside the label stays hidden.
    void applyTo(QLabel &label, QLabel &iconView, PressableButton &button,
                 const QIcon &appIcon = QIcon()) const;
};
