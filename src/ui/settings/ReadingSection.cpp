#include "ui/settings/ReadingSection.h"

#include "settings/AppSettings.h"
#include "ui/controls/ToggleSwitch.h"
#include "ui/settings/SettingsRows.h"
#include "ui/Theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace SettingsRows;

ReadingSection::ReadingSection(AppSettings &settings, QWidget *parent)
    : QWidget(parent)
    , m_settings(settings)
{
    setObjectName(QStringLiteral("config_readingSection"));
    setFixedWidth(columnWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);

    // The pace: the number and whether it is in force instead of the scroll rate.
    QWidget *paceRow = makeRow(8);
    rowLayout(paceRow)->addWidget(Theme::makeLabel(QStringLiteral("Words per minute"),
                                                   Theme::systemFont(13), Theme::label()));
    rowLayout(paceRow)->addStretch(1);
    m_wordsPerMinute = new QSpinBox;
    m_wordsPerMinute->setObjectName(QStringLiteral("config_wordsPerMinute"));
    m_wordsPerMinute->setRange(AppSettings::minWordsPerMinute, AppSettings::maxWordsPerMinute);
    m_wordsPerMinute->setSingleStep(AppSettings::wordsPerMinuteStep);
    m_wordsPerMinute->setFont(Theme::systemFont(12));
    m_wordsPerMinute->setFixedWidth(64);
    connect(m_wordsPerMinute, &QSpinBox::valueChanged, this, [this](int value) {
        m_settings.wordsPerMinute = AppSettings::validWordsPerMinute(value);
        m_settings.save();
        emit settingsEdited();
    });
    rowLayout(paceRow)->addWidget(m_wordsPerMinute);
    m_paceInWords = new ToggleSwitch;
    m_paceInWords->setObjectName(QStringLiteral("config_paceInWordsToggle"));
    m_paceInWords->setToolTip(
        QStringLiteral("On: auto-scroll keeps this pace. Off: it scrolls at the rate above."));
    connect(m_paceInWords, &ToggleSwitch::clicked, this, [this](bool on) {
        m_settings.paceInWordsPerMinute = on;
        m_settings.save();
        emit settingsEdited();
    });
    rowLayout(paceRow)->addWidget(m_paceInWords);
    layout->addWidget(paceRow);

    // Two switches a row, so that the window stays within the screen's height.
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    layout->addLayout(grid);
    const QString fromAnyApp =
        QStringLiteral("Works from any application; switched off, the application in front "
                       "gets the keys instead.");
    addSwitch(*grid, 0, 0, QStringLiteral("Pace keys"), &AppSettings::paceShortcutsEnabled,
              "config_paceKeysToggle", fromAnyApp);
    addSwitch(*grid, 0, 1, QStringLiteral("Tilt wheel"), &AppSettings::paceWheelEnabled,
              "config_paceWheelToggle", fromAnyApp);
    addSwitch(*grid, 1, 0, QStringLiteral("Section keys"), &AppSettings::sectionShortcutsEnabled,
              "config_sectionKeysToggle", fromAnyApp);
    addSwitch(*grid, 1, 1, QStringLiteral("Countdown"), &AppSettings::countdownEnabled,
              "config_countdownToggle", QStringLiteral("3, 2, 1 before auto-scroll starts."));
    addSwitch(*grid, 2, 0, QStringLiteral("Reading line"), &AppSettings::readingLineShown,
              "config_readingLineToggle",
              QStringLiteral("A faint line across the script where you read."));
    refresh();
}

void ReadingSection::addSwitch(QGridLayout &grid, int row, int column, const QString &label,
                               bool AppSettings::*field, const char *name, const QString &toolTip)
{
    QWidget *cell = makeRow(6, (columnWidth - 16) / 2);
    QLabel *text = Theme::makeLabel(label, Theme::systemFont(13), Theme::label());
    text->setToolTip(toolTip);
    rowLayout(cell)->addWidget(text);
    rowLayout(cell)->addStretch(1);
    auto *toggle = new ToggleSwitch;
    toggle->setObjectName(QString::fromLatin1(name));
    toggle->setToolTip(toolTip);
    connect(toggle, &ToggleSwitch::clicked, this, [this, field](bool on) {
        m_settings.*field = on;
        m_settings.save();
        emit settingsEdited();
    });
    rowLayout(cell)->addWidget(toggle);
    grid.addWidget(cell, row, column);
    m_switches.push_back({toggle, field});
}

void ReadingSection::refresh()
{
    const QSignalBlocker blocker(m_wordsPerMinute);
    m_wordsPerMinute->setValue(m_settings.wordsPerMinute);
    m_paceInWords->setChecked(m_settings.paceInWordsPerMinute);
    for (const Row &row : m_switches)
        row.toggle->setChecked(m_settings.*row.field);
}
