#pragma once

#include "settings/SettingsTypes.h"

#include <QObject>
#include <QString>

#include <memory>

class AppSettings;
class ConfigWindow;
class PrompterWindow;
class ScreenManager;
class SourceManager;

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
    void setScreenshotPath(const QString &path) { m_screenshotPath = path; }

    PrompterWindow *prompterWindow() const { return m_prompterWindow.get(); }
    ConfigWindow *configWindow() const { return m_configWindow.get(); }
    AppSettings &settings() const { return *m_settings; }
    ScreenManager &screenManager() const { return *m_screenManager; }
    SourceManager *sourceManager() const { return m_sourceManager.get(); }

    static constexpr double shortcutScrollStep = 40;
    static constexpr double shortcutScrollMultiplier = 80;
    static constexpr double maxAutoScrollSpeed = 5;

signals:
    void screenshotWritten(const QString &path);

private:
    void startApp();
    void showOnboarding();
    void handleSourceChange(SourceType type);
    void registerSources();
    void connectPrompterControls();
    void toggleScroll();
    void toggleMinimize();
    void cycleSource();
    void writeScreenshotOnce();

    // The settings window: created and connected at launch, opened next to the prompter.
    void createConfigWindow();
    void showConfig();
    void repositionConfigWindow();

    std::unique_ptr<PrompterWindow> m_prompterWindow;
    std::unique_ptr<ConfigWindow> m_configWindow;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<ScreenManager> m_screenManager;
    std::unique_ptr<SourceManager> m_sourceManager;
    QString m_screenshotPath;
};
