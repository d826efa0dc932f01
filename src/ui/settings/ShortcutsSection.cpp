#include "ui/settings/ShortcutsSection.h"

#include "ui/settings/SettingsRows.h"
#include "ui/Theme.h"

#include <QGridLayout>
#include <QLabel>

ShortcutsSection::ShortcutsSection(QWidget *anyAppSwitch, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("config_shortcutsGrid"));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(4);
    layout->setHorizontalSpacing(8);

    const QFont keyFont = Theme::monospaceFont(11, FontDescriptor::Weight::Medium);
    const QFont textFont = Theme::systemFont(11);
    int row = 0;
    const auto addShortcut = [&](const QString &keys, const QString &description) {
        QLabel *key = Theme::makeLabel(keys, keyFont, Theme::label());
        key->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(key, row, 0);
        QLabel *arrow = Theme::makeLabel(QStringLiteral("→"), textFont, Theme::tertiaryLabel());
        arrow->setAlignment(Qt::AlignCenter);
        layout->addWidget(arrow, row, 1, Qt::AlignLeft);
        QLabel *text = Theme::makeLabel(description, textFont, Theme::secondaryLabel());
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        layout->addWidget(text, row, 2, Qt::AlignLeft);
        ++row;
    };

    addShortcut(QStringLiteral("Ctrl + V"), QStringLiteral("Paste content"));
    addShortcut(QStringLiteral("Ctrl + \u2191 / \u2193"), QStringLiteral("Scroll up or down"));
    layout->setRowMinimumHeight(row++, 6);
    layout->addWidget(Theme::makeLabel(QStringLiteral("Works from any app:"), Theme::systemFont(10),
                                       Theme::tertiaryLabel()),
                      row, 0, 1, 3, Qt::AlignLeft);
    // On the same row: the settings window has to fit below the prompter on a laptop's screen.
    if (anyAppSwitch)
        layout->addWidget(anyAppSwitch, row, 0, 1, 3, Qt::AlignRight);
    ++row;
    addShortcut(QStringLiteral("Ctrl + Scroll"), QStringLiteral("Scroll up or down"));
    addShortcut(QStringLiteral("Ctrl + Scroll click"), QStringLiteral("Toggle auto-scroll"));
    addShortcut(QStringLiteral("Ctrl + Right click"), QStringLiteral("Toggle auto-scroll"));
    addShortcut(QStringLiteral("Ctrl + Tilt wheel"), QStringLiteral("Faster / slower"));
    // The family of keys that no application uses, by its last key.
    layout->addWidget(Theme::makeLabel(QStringLiteral("With Ctrl+Shift+Super held:"),
                                       Theme::systemFont(10), Theme::tertiaryLabel()),
                      row++, 0, 1, 3, Qt::AlignLeft);
    addShortcut(QStringLiteral("T"), QStringLiteral("Toggle auto-scroll"));
    addShortcut(QStringLiteral("\u2191 / \u2193"), QStringLiteral("Faster / slower"));
    addShortcut(QStringLiteral("\u2192 / \u2190"), QStringLiteral("Next / previous section"));
    addShortcut(QStringLiteral("Home"), QStringLiteral("Back to the start"));
    // The keys take what the arrows and descriptions leave of the column (170 would not leave
    // room for "Toggle auto-scroll"), right-aligned against the arrows.
    layout->setColumnStretch(0, 1);
    setFixedWidth(SettingsRows::columnWidth);
}
