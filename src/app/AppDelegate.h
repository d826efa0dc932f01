#pragma once

#include "settings/SettingsTypes.h"

#include <QObject>

#include <memory>

class AppSettings;
class SourceManager;

// The root object of the program: owns the settings, the source manager and (as they arrive)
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

    AppSettings &settings() const { return *m_settings; }
    SourceManager *sourceManager() const { return m_sourceManager.get(); }

    static constexpr double shortcutScrollStep = 40;
    static constexpr double shortcutScrollMultiplier = 80;
    static constexpr double maxAutoScrollSpeed = 5;

private:
    void startApp();
    void showOnboarding();
    void handleSourceChange(SourceType type);
    void registerSources();

    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<SourceManager> m_sourceManager;
};
