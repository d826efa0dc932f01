#pragma once

#include "settings/SettingsTypes.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class AppSettings;
class AutoScrollController;
class ConfigWindow;
class ConfigWindowPresenter;
class GlobalGestures;
class GlobalInput;
class KeyMonitor;
class OnboardingWindow;
class PermissionManager;
class PrompterWindow;
class QKeyEvent;
class QTimer;
class QWidget;
class ReadingSession;
class ScreenManager;
class ScreenshotWriter;
class SourceManager;
class StatusItem;
class UsageRecorder;
class VoiceControl;

// The root object of the program: owns the settings, the screen manager, the source manager and
// the windows, and builds and connects everything when launching has finished.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    explicit AppDelegate(QObject *parent = nullptr);
    ~AppDelegate() override;

    // Runs once from the event loop, after the program entry has started it.
    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    // Closing the last window never ends the app; it lives on in its status item.
    bool applicationShouldTerminateAfterLastWindowClosed() const { return false; }

    // Once the prompter has shown its first text, a PNG of it is written here (the app keeps
    // running). For machines without a screen to look at.
    void setScreenshotPath(const QString &path);

    PrompterWindow *prompterWindow() const { return m_prompterWindow.get(); }
    // Auto-scroll of the prompter, once launching has made the prompter.
    AutoScrollController *autoScroll() const { return m_autoScroll.get(); }
    // The settings window, made now if it was not yet; none before launching made the prompter.
    ConfigWindow *configWindow();
    // Following the voice, once launching has made the prompter.
    VoiceControl *voiceControl() const { return m_voice.get(); }
    AppSettings &settings() const { return *m_settings; }
    ScreenManager &screenManager() const { return *m_screenManager; }
    PermissionManager &permissionManager() const { return *m_permissionManager; }
    SourceManager *sourceManager() const { return m_sourceManager.get(); }
    OnboardingWindow *onboardingWindow() const { return m_onboardingWindow; }
    StatusItem *statusItem() const { return m_statusItem.get(); }
    GlobalInput &globalInput() const;
    // The grabs that reach Cuebrow from every application, and the settings window's repair.
    GlobalGestures &globalGestures() const { return *m_gestures; }
    // The 2-second permission poll, once the shortcuts are set up.
    QTimer *accessibilityPollTimer() const;

    // Actions of the status menu, the prompter's buttons and the shortcuts.
    void showPrompterWindow();
    void hidePrompterWindow();
    void showConfig();
    void toggleScroll();
    void toggleMinimize();
    void cycleSource();
    void quitApp();
    // `text` becomes the pasted script, as if it had been on the clipboard at Ctrl+V.
    void loadScript(const QString &text);

    // The keys of every Cuebrow window; true when the press was taken and must be swallowed.
    bool handleKeyDown(const QKeyEvent &event);

    // The sections of the script on screen (its headings) and the time spent reading it. The
    // session exists once launching has made the prompter; before, these answer as for a
    // script without headings.
    ReadingSession *readingSession() const { return m_readingSession.get(); }
    // The title of the section the reading line is in; empty before the first heading and for a
    // script without headings.
    QString currentSectionTitle() const;
    // Every heading of the script on screen, from the top.
    QStringList sectionTitles() const;

    static constexpr double shortcutScrollStep = 40;
    static constexpr double shortcutScrollMultiplier = 80;

public slots:
    // Each glides the text, over a short time, until that heading sits at the reading line. A
    // script without headings: nothing happens and nothing is said.
    void nextSection();
    void previousSection();
    // Glides back to the top; the speaking time and the end of the script start over.
    void backToStart();

signals:
    // The reading line entered another section (empty title: before the first heading).
    void currentSectionChanged(const QString &title);

    // What happened, for the usage recorder.
    void launchBegan();
    // The windows exist and the first one is about to show.
    void launchFinished();
    void accessibilityChecked(bool granted);
    void onboardingShown();
    void prompterShown();
    void prompterHidden();
    void prompterMinimizeToggled(bool minimized);
    void autoScrollToggled(bool enabled, ScrollRate scrollRate);
    void settingsShown();
    void terminating();

private:
    void startApp();
    void showOnboarding();
    void handleSourceChange(SourceType type);
    void registerSources();
    void setupAutoScroll();
    void connectPrompterControls();
    void setupStatusItem();
    void refreshConfigWindow();
    void setupShortcuts();
    void stepPace(int direction);
    void pasteIntoPrompter();
    void useClipboardSource();
    void finishOnboarding();

    // The settings window, opened beside the prompter: made and connected when first asked for
    // (its widgets, about 2 MB, are not kept by a session that never opens it).
    ConfigWindowPresenter &config();
    void createConfigWindow();

    // First, so that it goes last: the sources' counts may still be on their way to it.
    std::unique_ptr<UsageRecorder> m_usageRecorder;
    std::unique_ptr<PrompterWindow> m_prompterWindow;
    std::unique_ptr<AutoScrollController> m_autoScroll;
    std::unique_ptr<ReadingSession> m_readingSession;
    std::unique_ptr<ConfigWindowPresenter> m_config;
    std::unique_ptr<VoiceControl> m_voice;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<ScreenManager> m_screenManager;
    std::unique_ptr<PermissionManager> m_permissionManager;
    // Owned here while open; released with deleteLater from its own callback.
    OnboardingWindow *m_onboardingWindow = nullptr;
    std::unique_ptr<SourceManager> m_sourceManager;
    std::unique_ptr<StatusItem> m_statusItem;
    std::unique_ptr<KeyMonitor> m_keyMonitor;
    std::unique_ptr<GlobalGestures> m_gestures;
    // The source was started while launching, before the prompter was shown.
    bool m_watchingStarted = false;
    // Only where a screenshot was asked for.
    std::unique_ptr<ScreenshotWriter> m_screenshots;
};
