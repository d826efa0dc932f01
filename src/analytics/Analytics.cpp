#include "analytics/Analytics.h"

#include "settings/AppSettings.h"

#include <QStringList>

Q_LOGGING_CATEGORY(lcAnalytics, "app.cuebrow.Cuebrow.analytics")

namespace {
QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

Analytics &Analytics::shared()
{
    static Analytics instance;
    return instance;
}

void Analytics::record(const QString &name, const Properties &properties)
{
    QStringList pairs;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        pairs << it.key() + QLatin1Char('=') + it.value();
    qCInfo(lcAnalytics).noquote() << QStringLiteral("[%1] %2").arg(
        name, pairs.join(QStringLiteral(", ")));
}

void Analytics::trackAppLaunch()
{
    record(QStringLiteral("app_launch"), {});
}

void Analytics::trackEnvironmentSnapshot(const AppSettings &settings)
{
    record(QStringLiteral("environment_snapshot"),
           {{QStringLiteral("active_source"), rawValue(settings.activeSourceType)},
            {QStringLiteral("onboarding_completed"), boolText(settings.hasCompletedOnboarding)}});
}

void Analytics::trackPermissionStatus(const QString &type, bool granted)
{
    record(QStringLiteral("permission_status"), {{QStringLiteral("permission_type"), type},
                                                 {QStringLiteral("granted"), boolText(granted)}});
}

void Analytics::trackAppTerminate()
{
    record(QStringLiteral("app_terminate"), {});
}

void Analytics::trackOnboardingStarted()
{
    record(QStringLiteral("onboarding_started"), {});
    qCInfo(lcAnalytics) << "Onboarding started";
}

void Analytics::trackOnboardingCompleted(bool accessibilityGranted, bool obsidianEnabled)
{
    record(QStringLiteral("onboarding_completed"),
           {{QStringLiteral("accessibility_granted"), boolText(accessibilityGranted)},
            {QStringLiteral("obsidian_enabled"), boolText(obsidianEnabled)}});
}

void Analytics::trackSourceChanged(SourceType to)
{
    record(QStringLiteral("source_changed"), {{QStringLiteral("source_type"), rawValue(to)}});
}

void Analytics::trackContentLoaded(SourceType source, qint64 wordCount)
{
    record(QStringLiteral("content_loaded"),
           {{QStringLiteral("source_type"), rawValue(source)},
            {QStringLiteral("word_count"), QString::number(wordCount)}});
}

void Analytics::trackContentPasted(qint64 wordCount)
{
    record(QStringLiteral("content_pasted"),
           {{QStringLiteral("word_count"), QString::number(wordCount)}});
}

void Analytics::trackAutoScrollToggled(bool enabled, ScrollRate scrollRate)
{
    record(QStringLiteral("auto_scroll_toggled"),
           {{QStringLiteral("enabled"), boolText(enabled)},
            {QStringLiteral("scroll_rate"), rawValue(scrollRate)}});
}

void Analytics::trackSettingChanged(const QString &name, const QString &value)
{
    record(QStringLiteral("setting_changed"),
           {{QStringLiteral("setting_name"), name}, {QStringLiteral("setting_value"), value}});
}

void Analytics::trackScreenChanged(int screenIndex)
{
    record(QStringLiteral("screen_changed"),
           {{QStringLiteral("screen_index"), QString::number(screenIndex)}});
}

void Analytics::trackObsidianPluginInstalled(bool success)
{
    record(QStringLiteral("obsidian_plugin_installed"),
           {{QStringLiteral("success"), boolText(success)}});
}

void Analytics::track(const QString &name, const Properties &properties)
{
    record(name, properties);
}
