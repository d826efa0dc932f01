#pragma once

#include "settings/SettingsTypes.h"

#include <QDateTime>
#include <QList>
#include <QLoggingCategory>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class AppSettings;
class QTimer;
class TelemetryDeckClient;

Q_DECLARE_LOGGING_CATEGORY(lcAnalytics)

// One recorded usage event; every property value is a text.
struct AnalyticsEvent
{
    QString name;
    QDateTime timestamp;
    QMap<QString, QString> properties;

    friend bool operator==(const AnalyticsEvent &, const AnalyticsEvent &) = default;
};

// What the environment snapshot reports beyond the settings; the app looks these up.
struct EnvironmentFacts
{
    bool obsidianAppInstalled = false;
    bool obsidianVaultFound = false;
    bool obsidianPluginInstalled = false;
    bool obsidianPluginActive = false;
    bool accessibilityGranted = false;
    int screenCount = 0;
};

// The app's single usage recorder. Every part of the app reports what happened through one of
// these operations; callable from any thread. Events are kept in a local log of the last 30 days
// ("analytics.json", rewritten every minute and at termination) and forwarded to the analytics
// client.
class Analytics
{
public:
    using Properties = QMap<QString, QString>;

    static constexpr int flushIntervalMs = 60'000;
    static constexpr int historyDays = 30;

    struct Options
    {
        // Where the log lives; empty means the support folder's "analytics.json".
        QString logPath;
        // Receives every event; nullptr means the shared client.
        TelemetryDeckClient *client = nullptr;
        bool startTimer = true;
    };

    static Analytics &shared();

    explicit Analytics(Options options);
    ~Analytics();
    Analytics(const Analytics &) = delete;
    Analytics &operator=(const Analytics &) = delete;

    void trackAppLaunch();
    void trackEnvironmentSnapshot(const AppSettings &settings, const EnvironmentFacts &facts);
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

    QString sessionId() const { return m_sessionId; }
    QList<AnalyticsEvent> events() const;
    // Writes the whole buffer to the log now (also done every minute).
    void flush();

    // The log's JSON form and its strict reading: any missing key, wrong type or bad date fails.
    static QByteArray encode(const QList<AnalyticsEvent> &events);
    static std::optional<QList<AnalyticsEvent>> decode(const QByteArray &bytes, QString *error);

private:
    QString eventLogPath() const;
    void loadExistingEvents();
    void record(const QString &name, const Properties &properties);
    TelemetryDeckClient &client() const;

    Options m_options;
    QList<AnalyticsEvent> m_eventBuffer;
    mutable std::mutex m_bufferLock;
    std::unique_ptr<QTimer> m_flushTimer;
    QString m_sessionId;
    QDateTime m_sessionStart;
    qint64 m_sessionEventCount = 0;
};
