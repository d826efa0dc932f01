#pragma once

#include "settings/SettingsTypes.h"

#include <QLoggingCategory>
#include <QMap>
#include <QString>

class AppSettings;

Q_DECLARE_LOGGING_CATEGORY(lcAnalytics)

// The app's single usage recorder. Every part of the app reports what happened through one of
// these operations; callable from any thread.
class Analytics
{
public:
    using Properties = QMap<QString, QString>;

    static Analytics &shared();

    void trackAppLaunch();
    void trackEnvironmentSnapshot(const AppSettings &settings);
    void trackPermissionStatus(const QString &type, bool granted);
    void trackAppTerminate();
    void trackOnboardingStarted();
    void trackOnboardingCompleted(bool accessibilityGranted, bool obsidianEnabled);
    void trackSourceChanged(SourceType to);
    void trackContentLoaded(SourceType source, qint64 wordCount);
    void trackContentPasted(qint64 wordCount);
    void trackAutoScrollToggled(bool enabled, ScrollRate scrollRate);
    void trackSettingChanged(const QString &name, const QString &value);
    void trackScreenChanged(int screenIndex);
    void trackObsidianPluginInstalled(bool success);
    void track(const QString &name, const Properties &properties = {});

private:
    Analytics() = default;
    // Every tracker ends here; for now an event is only written to the log channel.
    void record(const QString &name, const Properties &properties);
};
