#include "analytics/Analytics.h"

#include "analytics/TelemetryDeckClient.h"
#include "settings/AppSettings.h"
#include "support/OfflineTelemetry.h"
#include "support/ScopedEnv.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

namespace {
// Collects what the recorder writes to its log channel.
class LogCapture
{
public:
    LogCapture()
    {
        std::lock_guard lock(mutex());
        lines().clear();
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }

    static QStringList captured()
    {
        std::lock_guard lock(mutex());
        return lines();
    }

private:
    static void handler(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        if (qstrcmp(context.category, "app.cuebrow.Cuebrow.analytics") != 0)
            return;
        std::lock_guard lock(mutex());
        lines() << message;
    }
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList &lines()
    {
        static QStringList l;
        return l;
    }
    QtMessageHandler m_previous = nullptr;
};

struct RecorderFixture
{
    TempHome home;
    QTemporaryDir prefs;
    TelemetryDeckClient client{offlineTelemetryOptions(prefs)};

    QString logPath() const { return home.dataFolder() + QStringLiteral("/analytics.json"); }

    std::unique_ptr<Analytics> make()
    {
        Analytics::Options options;
        options.client = &client;
        options.startTimer = false;
        return std::make_unique<Analytics>(options);
    }

    QJsonArray logged() const
    {
        return QJsonDocument::fromJson(
                   home.readFile(TempHome::dataFile(QStringLiteral("analytics.json"))))
            .array();
    }

    void writeLog(const QByteArray &bytes) const
    {
        home.writeFile(TempHome::dataFile(QStringLiteral("analytics.json")), bytes);
    }
};

QByteArray eventJson(const QString &name, const QDateTime &when, bool withProperties = true)
{
    QJsonObject object{{QStringLiteral("name"), name},
                       {QStringLiteral("timestamp"), when.toUTC().toString(Qt::ISODate)}};
    if (withProperties)
        object.insert(QStringLiteral("properties"), QJsonObject{});
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QStringList names(const QJsonArray &array)
{
    QStringList result;
    for (const QJsonValue &value : array)
        result << value[QStringLiteral("name")].toString();
    return result;
}
} // namespace

TEST(Analytics, FirstLaunchWritesAPrettyArrayStartingWithTheLaunch)
{
    RecorderFixture fixture;
    auto analytics = fixture.make();
    analytics->trackAppLaunch();
    analytics->flush();

    const QJsonArray logged = fixture.logged();
    ASSERT_EQ(logged.size(), 1);
    const QJsonObject launch = logged.at(0).toObject();
    EXPECT_EQ(launch[QStringLiteral("name")].toString(), "app_launch");
    const QJsonObject properties = launch[QStringLiteral("properties")].toObject();
    EXPECT_EQ(properties[QStringLiteral("session_id")].toString(), analytics->sessionId());
    EXPECT_EQ(properties[QStringLiteral("app_version")].toString(), "0.1.0");
    EXPECT_FALSE(properties[QStringLiteral("os_version")].toString().isEmpty());
    EXPECT_TRUE(QDateTime::fromString(launch[QStringLiteral("timestamp")].toString(), Qt::ISODate)
                    .isValid());
    EXPECT_TRUE(launch[QStringLiteral("timestamp")].toString().endsWith(QLatin1Char('Z')));
    EXPECT_TRUE(fixture.home.readFile(TempHome::dataFile(QStringLiteral("analytics.json")))
                    .contains("\n    {"))
        << "pretty-printed, one member per line";
}

TEST(Analytics, HistoryKeepsThirtyDaysAndAMalformedLogIsRejectedWhole)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    {
        RecorderFixture fixture;
        fixture.writeLog("[" + eventJson("old", now.addDays(-31)) + "," +
                         eventJson("recent", now.addDays(-29)) + "]");
        auto analytics = fixture.make();
        QStringList buffered;
        for (const AnalyticsEvent &event : analytics->events())
            buffered << event.name;
        EXPECT_EQ(buffered, QStringList{"recent"});
        analytics->track(QStringLiteral("window_shown"));
        analytics->flush();
        EXPECT_EQ(names(fixture.logged()), (QStringList{"recent", "window_shown"}));
    }

    const struct
    {
        const char *why;
        QByteArray log;
    } broken[] = {
        {"an event without properties",
         "[" + eventJson("kept", now) + "," + eventJson("bare", now, false) + "]"},
        {"not an array", "{}"},
        {"a property that is not a string",
         R"([{"name":"x","timestamp":"2026-12-01T00:00:00Z","properties":{"n":1}}])"},
        {"a date that is not ISO 8601",
         R"([{"name":"x","timestamp":"yesterday","properties":{}}])"},
        {"deep nesting", QByteArray(100'000, '[') + QByteArray(100'000, ']')},
        {"a number out of range", R"([{"name":"x","timestamp":1e400,"properties":{}}])"},
        {"truncated", "[" + eventJson("kept", now).chopped(3)},
    };
    for (const auto &c : broken) {
        RecorderFixture fixture;
        fixture.writeLog(c.log);
        LogCapture log;
        auto analytics = fixture.make();
        EXPECT_TRUE(analytics->events().isEmpty()) << c.why;
        const QStringList lines = LogCapture::captured();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString &line) {
            return line.startsWith(QStringLiteral("Failed to load analytics history: "));
        })) << c.why;
        analytics->track(QStringLiteral("window_hidden"));
        analytics->flush();
        EXPECT_EQ(names(fixture.logged()), QStringList{"window_hidden"}) << c.why;
    }
}

// Only the log's own form is read; anything Qt's lenient ISO reader would also take (and some
// of it move by the local zone) rejects the whole log.
TEST(Analytics, TimestampsAreReadOnlyInTheLogsOwnForm)
{
    const ScopedEnv zone("TZ", QByteArray("Asia/Tokyo"));
    const struct
    {
        const char *timestamp;
        const char *utc; // nullptr: the log is rejected
    } cases[] = {
        {"2025-03-01T09:30:00Z", "2025-03-01T09:30:00Z"},
        {"2025-03-01T18:30:00+09:00", "2025-03-01T09:30:00Z"},
        {"2025-03-01T05:00:00-04:30", "2025-03-01T09:30:00Z"},
        {"2024-02-29T23:59:59Z", "2024-02-29T23:59:59Z"},
        {"2025-03-01T09:30:00", nullptr},
        {"2025-03-01T09:30:00.250Z", nullptr},
        {"2025-03-01", nullptr},
        {"2025-03-01t09:30:00z", nullptr},
        {"2025-03-01T09:30Z", nullptr},
        {"2025-03-01 09:30:00Z", nullptr},
        {"2025-02-30T09:30:00Z", nullptr},
        {"2025-03-01T24:00:00Z", nullptr},
        {"2025-03-01T09:30:60Z", nullptr},
        {"2025-03-01T09:30:00+0900", nullptr},
        {"2025-03-01T09:30:00+24:00", nullptr},
        {" 2025-03-01T09:30:00Z", nullptr},
        {"+2025-03-01T09:30:00Z", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.timestamp);
        const QByteArray log =
            QByteArray(R"([{"name":"x","timestamp":")") + c.timestamp + R"(","properties":{}}])";
        QString error;
        const auto events = Analytics::decode(log, &error);
        if (!c.utc) {
            EXPECT_FALSE(events);
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        ASSERT_TRUE(events) << error.toStdString();
        ASSERT_EQ(events->size(), 1);
        EXPECT_EQ(events->front().timestamp.toUTC().toString(Qt::ISODate), c.utc);
    }
}

TEST(Analytics, TerminationCountsTheSessionAndReachesTheFile)
{
    RecorderFixture fixture;
    auto analytics = fixture.make();
    analytics->trackAppLaunch();
    analytics->trackContentPasted(12);
    analytics->trackAutoScrollToggled(true, ScrollRate::fast);
    LogCapture log;
    analytics->trackAppTerminate();

    const QJsonArray logged = fixture.logged();
    ASSERT_EQ(names(logged), (QStringList{"app_launch", "content_pasted", "auto_scroll_toggled",
                                          "app_terminate"}));
    const QJsonObject properties = logged.at(3)[QStringLiteral("properties")].toObject();
    EXPECT_EQ(properties[QStringLiteral("session_event_count")].toString(), "3");
    EXPECT_EQ(properties[QStringLiteral("session_duration_seconds")].toString(), "0");
    EXPECT_EQ(properties[QStringLiteral("session_id")].toString(), analytics->sessionId());
    EXPECT_TRUE(LogCapture::captured().contains(
        QStringLiteral("App terminating — session %1 duration 0s, 4 events")
            .arg(analytics->sessionId())));
}

TEST(Analytics, TrackersWriteTheirPropertiesAndLines)
{
    RecorderFixture fixture;
    auto analytics = fixture.make();
    LogCapture log;
    analytics->trackOnboardingCompleted(true, false);
    analytics->trackSourceChanged(SourceType::obsidian);
    analytics->trackContentPasted(120);
    analytics->trackAutoScrollToggled(false, ScrollRate::slow);
    analytics->track(QStringLiteral("source_enabled"),
                     {{QStringLiteral("source_type"), QStringLiteral("obsidian")}});

    const QStringList lines = LogCapture::captured();
    for (const char *expected :
         {"[onboarding_completed] accessibility_granted=true, obsidian_enabled=false",
          "Onboarding completed — accessibility=granted, obsidian=disabled",
          "Source changed to obsidian", "Content pasted — 120 words",
          "Auto-scroll stopped — rate=slow", "[source_enabled] source_type=obsidian"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << expected;
}

TEST(Analytics, EnvironmentSnapshotTruncatesSizesAndReportsTheFactsItIsGiven)
{
    RecorderFixture fixture;
    AppSettings settings(fixture.home.path() + QStringLiteral("/config.json"));
    settings.fontSize = 28.9;
    settings.width = 600.99;
    settings.height = -3.5;
    auto analytics = fixture.make();
    analytics->trackEnvironmentSnapshot(settings, EnvironmentFacts{});

    const AnalyticsEvent event = analytics->events().last();
    EXPECT_EQ(event.name, "environment_snapshot");
    EXPECT_EQ(event.properties.size(), 14);
    const QMap<QString, QString> expected{
        {"obsidian_app_installed", "false"},
        {"obsidian_vault_found", "false"},
        {"obsidian_plugin_installed", "false"},
        {"obsidian_plugin_active", "false"},
        {"obsidian_source_enabled", "false"},
        {"active_source", "clipboard"},
        {"enabled_sources", "clipboard"},
        {"accessibility_granted", "false"},
        {"onboarding_completed", "false"},
        {"screen_count", "0"},
        {"scroll_rate", "medium"},
        {"font_size", "28"},
        {"window_width", "600"},
        {"window_height", "-3"},
    };
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(event.properties.value(it.key()), it.value()) << qPrintable(it.key());

    settings.enabledSourceTypes.insert(SourceType::obsidian);
    analytics->trackEnvironmentSnapshot(settings,
                                        EnvironmentFacts{true, true, false, true, true, 3});
    const AnalyticsEvent enabled = analytics->events().last();
    const QMap<QString, QString> given{
        {"obsidian_app_installed", "true"},
        {"obsidian_vault_found", "true"},
        {"obsidian_plugin_installed", "false"},
        {"obsidian_plugin_active", "true"},
        {"obsidian_source_enabled", "true"},
        {"accessibility_granted", "true"},
        {"screen_count", "3"},
        {"enabled_sources", "obsidian,clipboard"},
    };
    for (auto it = given.cbegin(); it != given.cend(); ++it)
        EXPECT_EQ(enabled.properties.value(it.key()), it.value()) << qPrintable(it.key());
}
