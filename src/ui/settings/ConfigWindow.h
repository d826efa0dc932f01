#pragma once

#include "settings/SettingsTypes.h"
#include "sources/obsidian/ObsidianIntegration.h"
#include "ui/settings/NotePicker.h"
#include "ui/settings/VoiceSection.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class AccessibilitySection;
class AppSettings;
class DisplaySection;
class QTabBar;
class ReadingSection;
class IntegrationsSection;
class QScrollArea;
class RemoteSection;
class QTimer;
class ScreenManager;
class SourceManager;
class SourceSection;
class StartupSection;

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
    // Where the microphones to follow the voice with are listed from.
    void setInputDeviceLister(VoiceSection::DeviceLister lister);

    // Reloads every control from the settings; saves nothing and reports nothing.
    void refreshUI();
    void startPeriodicRefresh();
    void stopPeriodicRefresh();
    bool isRefreshing() const;
    // Relists the displays; the owner calls it on every change of the arrangement.
    void rebuildScreenPopup();
    void updateAccessibilityStatus();

    // Places the window on `screen` (Qt coordinates, the area windows may use) where the
    // prompter at `prompterFrame` (its expanded frame) leaves it seen (PrompterPlacement), and
    // lets it scroll where the screen is too short for all of it. For a window being opened or
    // a change of screens.
    void placeClearOf(const QRect &screen, const QRect &prompterFrame);
    // After the prompter has changed: places the window again only when the prompter now
    // reaches over it, and not while the user holds a slider (once it is let go), so that the
    // window in use never moves under the pointer.
    void keepClearOf(const QRect &screen, const QRect &prompterFrame);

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
    // The user switched following the voice, or chose its microphone (saved).
    void followVoiceSwitched(bool on);
    void voiceSettingsEdited();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupUI();
    void obsidianSwitched(bool on);
    // The window as large as its column, or as tall as the height limit with a scroll bar.
    void fitToContent();
    // The last placement again, if the window manager's frame has changed since.
    void placeAgainInItsFrame();

    AppSettings &m_settings;

    IntegrationsSection *m_integrations = nullptr;
    SourceSection *m_source = nullptr;
    DisplaySection *m_display = nullptr;
    ReadingSection *m_reading = nullptr;
    QTabBar *m_tabs = nullptr;
    AccessibilitySection *m_accessibility = nullptr;
    StartupSection *m_startup = nullptr;
    RemoteSection *m_remote = nullptr;
    VoiceSection *m_voice = nullptr;
    NotePicker *m_notePicker = nullptr;
    QTimer *m_refreshTimer = nullptr;
    QWidget *m_content = nullptr;
    QScrollArea *m_scrollArea = nullptr;
    // The tallest the window may be (without its frame) where it was placed; 0 for no limit.
    int m_heightLimit = 0;
    // The placement asked for while a slider was held, done once it is let go.
    std::optional<std::pair<QRect, QRect>> m_pendingPlacement;
    // The last placement: the screen, the prompter, and the window manager's frame around the
    // window as it was then.
    struct Placement
    {
        QRect screen;
        QRect prompter;
        QSize decorations;
    };
    std::optional<Placement> m_placement;
};
