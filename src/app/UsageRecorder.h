#pragma once

#include "analytics/Analytics.h"

#include <QObject>

class AppDelegate;
class AppSettings;
class ConfigWindow;
class ObsidianIntegration;
class OnboardingWindow;
class SourceManager;

// The one place that records usage: it listens to what the delegate, the sources and the windows
// announce and turns each into its analytics event. Nothing else calls Analytics, so the layers
// below know nothing of it.
class UsageRecorder : public QObject
{
    Q_OBJECT

public:
    UsageRecorder(Analytics &analytics, const AppSettings &settings,
                  const ObsidianIntegration &obsidian, QObject *parent = nullptr);

    // Each connects the recorder to one announcer; connect it before the owner's own handlers
    // where the event must be recorded before what they do.
    void watch(AppDelegate &delegate);
    void watch(SourceManager &sources);
    void watch(ConfigWindow &window);
    void watch(OnboardingWindow &window);

    // What the environment snapshot reports beyond the settings, looked up now.
    EnvironmentFacts environmentFacts() const;

private:
    Analytics &m_analytics;
    const AppSettings &m_settings;
    const ObsidianIntegration &m_obsidian;
};
