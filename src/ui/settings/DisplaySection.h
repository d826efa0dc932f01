#pragma once

#include "settings/SettingsTypes.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class AppSettings;
class FractionalSlider;
class QComboBox;
class QLabel;
class ScreenManager;

// "Display": the screen the prompter is on, its width, height, font size and position, and the
// scroll speed. Every change is written into the settings and saved at once.
class DisplaySection : public QWidget
{
    Q_OBJECT

public:
    // A position this close to the centre (either way) is the centre.
    static constexpr int centreSnapDistance = 20;

    explicit DisplaySection(AppSettings &settings, QWidget *parent = nullptr);

    // Without one the display list holds only "Auto".
    void setScreenManager(ScreenManager *screenManager);
    // Reloads every control from the settings.
    void refresh();
    // How far the prompter may move off centre: to the edge of its screen (the screen manager's
    // choice, else the primary screen) at the stored width. Asked on every change.
    double maxXOffset() const;
    void rebuildScreenPopup();
    void updatePositionSliderLimits();

    static QString offsetText(double xOffset);

    // Whether the user holds one of the sliders with the mouse.
    bool isSliderHeld() const;

signals:
    // The user moved a slider or chose a scroll speed.
    void settingsEdited();
    // The user chose the display the prompter goes on: the one at `index` in the list ("Auto" is
    // 0).
    void screenChosen(int index);
    // The user let go of a slider held with the mouse.
    void sliderReleased();

private:
    void configChanged();
    void screenSelectionChanged();
    void updateScrollRateSelection(ScrollRate rate);
    void updateValueLabels();

    AppSettings &m_settings;
    QPointer<ScreenManager> m_screenManager;
    QComboBox *m_screenPopup = nullptr;
    FractionalSlider *m_widthSlider = nullptr;
    FractionalSlider *m_heightSlider = nullptr;
    FractionalSlider *m_fontSlider = nullptr;
    FractionalSlider *m_xOffsetSlider = nullptr;
    QComboBox *m_tickFactorPopup = nullptr;
    QLabel *m_widthValueLabel = nullptr;
    QLabel *m_heightValueLabel = nullptr;
    QLabel *m_fontValueLabel = nullptr;
    QLabel *m_xOffsetLabel = nullptr;
};
