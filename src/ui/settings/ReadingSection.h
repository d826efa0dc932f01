#pragma once

#include <QWidget>

#include <vector>

class AppSettings;
class QGridLayout;
class QSpinBox;
class ToggleSwitch;

// "Reading": the pace in words per minute and what helps while reading — the keys and the
// wheel that work from any application (each can be switched off, so that it reaches that
// application instead), the countdown and the reading line.
class ReadingSection : public QWidget
{
    Q_OBJECT

public:
    explicit ReadingSection(AppSettings &settings, QWidget *parent = nullptr);

    // Reloads every row from the settings.
    void refresh();

signals:
    // The user changed one of the rows; the settings are saved already.
    void settingsEdited();

private:
    void addSwitch(QGridLayout &grid, int row, int column, const QString &label,
                   bool AppSettings::*field, const char *name, const QString &toolTip);

    AppSettings &m_settings;
    ToggleSwitch *m_paceInWords = nullptr;
    QSpinBox *m_wordsPerMinute = nullptr;
    struct Row
    {
        ToggleSwitch *toggle;
        bool AppSettings::*field;
    };
    std::vector<Row> m_switches;
};
