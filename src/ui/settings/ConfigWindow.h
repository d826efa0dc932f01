#pragma once

#include "settings/SettingsTypes.h"
#include "sources/obsidian/ObsidianIntegration.h"
#include "ui/settings/NotePicker.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class AccessibilitySection;
class AppSettings;
class DisplaySection;
class IntegrationsSection;
class QTimer;
class ScreenManager;
class SourceManager;
class SourceSection;

// The settings window: every setting in one dark column of sections, each written into the
// shared settings and saved at once; the owner hears of each change through the two signals
// and lets the prompter follow. Created once, shown and hidden many times; closing only hides
// it.
class ConfigWindow : public QWidget
{
    Q_OBJECT

public:
    using NoteLister = NotePicker::NoteLister;

    static constexpr int refreshIntervalMs = 2000;

    ConfigWindow(AppSettings &settings, SourceManager *sourceManager,
                 ObsidianIntegration &obsidian = ObsidianIntegration::system(),
                 QWidget *parent = nullptr);
    ~ConfigWindow() override;

    // Set by the owner after creation; without one the display list holds only "Auto".
    void setScreenManager(ScreenManager *screenManager);
    // Where "Select Note..." gets its notes; without one the button reports that none are found.
    void setNoteLister(NoteLister lister);
    // Opens the system's automation privacy settings when listing is refused.
    void setAutomationPreferencesOpener(std::function<void()> open);

    // Reloads every control from the settings; saves nothing and reports nothing.
    void refreshUI();
    void startPeriodicRefresh();
    void stopPeriodicRefresh();
    bool isRefreshing() const;
    // Relists the displays; the owner calls it on every change of the arrangement.
    void rebuildScreenPopup();
    void updateAccessibilityStatus();

    // Puts the window's top edge `prompterHeight` (the prompter's expanded height) below the top
    // of `screenGeometry` (Qt coordinates), centred across it, and never past the screen's edges.
    // When it does not fit below, it goes beside the prompter's span (left, width), if given.
    void placeBelowPrompter(const QRect &screenGeometry, double prompterHeight,
                            int prompterLeft = 0, int prompterWidth = 0);

    // How far the prompter may move off centre: to the screen edge at the stored width.
    double computeMaxXOffset() const;

signals:
    void onSettingsChanged();
    void onSourceChanged(SourceType type);
    // The user moved a size slider or chose a scroll rate (after onSettingsChanged).
    void settingsEdited();
    // The user chose the display at `index` in the list ("Auto" is 0).
    void screenChosen(int index);
    // The user switched a source's integration on or off.
    void sourceSwitched(SourceType type, bool on);
    // An installation of the companion plugin ended, well or not.
    void obsidianPluginInstalled(bool success);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void setupUI();
    void obsidianSwitched(bool on);

    AppSettings &m_settings;
    QPointer<ScreenManager> m_screenManager;

    IntegrationsSection *m_integrations = nullptr;
    SourceSection *m_source = nullptr;
    DisplaySection *m_display = nullptr;
    AccessibilitySection *m_accessibility = nullptr;
    NotePicker *m_notePicker = nullptr;
    QTimer *m_refreshTimer = nullptr;
};
